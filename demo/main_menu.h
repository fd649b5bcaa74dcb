// The program's outer frame: start-up, the title screen, the main menu and
// the farewell screen.
#pragma once

#include <cstdint>
#include <string>

// Today's date as the menu shows it at column 35, row 1; set once at start.
extern std::string MenuDateText;
// The value of the menu's one-digit choice field.
extern int16_t MenuChoice;
// The answer to "QUIT NOW? (Y/N)".
extern uint8_t QuitAnswer;

// The whole run: prepares the console, loads and applies the saved colours,
// sets the menu date, shows the title and runs the menu until the user
// quits. Always ends the program with exit code 0 (or a run-time failure).
[[noreturn]] void RunProgram();

// Draws the title and waits for Space, which returns with FieldNo 1, or Esc,
// which ends the program with exit code 0, the title left on the screen and
// the cursor at column 1, row 23.
void ShowTitleScreen();

// Draws the whole menu in the colours in force.
void ShowMainMenu();

// Draws the menu, reads choices and starts the chosen demonstration, until
// the quit question is answered Yes; returns with FieldNo at EscapeMark.
void RunMainMenu();

// Draws the farewell text and leaves the cursor at column 1, row 15.
void ShowFarewell();
