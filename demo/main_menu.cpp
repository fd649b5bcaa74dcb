/*
 * Takes the program from console set-up to exit, looping in between: draw the menu, read a choice,
 * start the matching screen. FieldNo carries the outcome from step to step, and only EscapeMark
 * after the reading ends the loop. The demonstrations hand back FieldNo 1 or leave it alone, so
 * control returns to a freshly drawn menu.
 */
#include "demo/main_menu.h"

#include "console/console.h"
#include "demo/color_settings.h"
#include "demo/data_entry_demo.h"
#include "demo/dates_demo.h"
#include "demo/instructions.h"
#include "demo/screen_text.h"
#include "demo/settings_file.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

std::string MenuDateText;
int16_t MenuChoice = 0;
uint8_t QuitAnswer = 0;

namespace {

constexpr ScreenText kMenu[] = {
    {26, 3, "USER INTERFACE DEMONSTRATION"},
    {36, 4, "MAIN MENU"},
    {26, 6, "Please select:"},
    {26, 8, "1    Display instructions"},
    {26, 10, "2    Data entry and display demo for"},
    {31, 11, "Strings, Integers, Reals and Booleans"},
    {26, 13, "3    Data entry and display demo for Dates"},
    {26, 15, "4    Change colors"},
    {26, 17, "ESC  Exit the program"},
    {26, 19, "==>"},
};

// A click or tap on a choice's lines types what a user would: the choice
// field cleared (F2), the digit and Enter; on the last, Esc.
struct MenuClick {
  uint8_t column, row, width;
  std::string_view keys;
};

// The length 4 is spelled out because the keys begin with a zero byte, where a string_view made
// from the bare literal would end, empty. Choice 2 fills two rows, so both type the same keys.
constexpr MenuClick kMenuClicks[] = {
    {26, 8, 25, {"\0<1\r", 4}},  {26, 10, 36, {"\0<2\r", 4}}, {26, 11, 42, {"\0<2\r", 4}},
    {26, 13, 42, {"\0<3\r", 4}}, {26, 15, 18, {"\0<4\r", 4}}, {26, 17, 21, "\x1b"},
};

constexpr uint8_t kChoiceColumn = 31, kChoiceRow = 19;
constexpr uint8_t kQuestionColumn = 26, kQuestionRow = 21;
constexpr uint8_t kAnswerColumn = 42;

bool IsMenuChoice(int16_t choice) {
  return choice >= 1 && choice <= 4;
}

// Reads a choice until it names a demonstration or the user answers the
// quit question with Yes (FieldNo then stays at EscapeMark).
void ReadMenuChoice() {
  do {
    FieldNo = 1;
    MenuChoice = 0;
    EditInteger(MenuChoice, 1, kChoiceColumn, kChoiceRow);
    // Without this a 3 left with FieldNo 0 would pass the loop test and start the dates screen.
    if (FieldNo < 1) MenuChoice = 0;   // left backwards: nothing starts
    if (FieldNo == EscapeMark) {
      WriteAt(" ", kChoiceColumn, kChoiceRow);
      WriteAt("QUIT NOW? (Y/N)", kQuestionColumn, kQuestionRow);
      AskYesNo(QuitAnswer, kAnswerColumn, kQuestionRow);
      // Both resets must come before the loop test: FieldNo still at EscapeMark would quit despite
      // the No, and a leftover 1..4 in MenuChoice would start a demonstration.
      if (QuitAnswer == 0) {
        FieldNo = 1;
        MenuChoice = 0;
        ClearLine(kQuestionColumn, kQuestionRow);
      }
    }
  } while (!IsMenuChoice(MenuChoice) && FieldNo != EscapeMark);
}

void StartDemonstration(int16_t choice) {
  switch (choice) {
    case 1:
      ShowInstructions();
      break;
    case 2:
      DataEntryDemo();
      break;
    case 3:
      DatesDemo();
      break;
    case 4:
      ChangeColors();
      break;
    default:
      break;
  }
}

}   // namespace

void ShowMainMenu() {
  ClearScreen();
  WriteAt(MenuDateText, 35, 1);
  WriteScreenTexts(kMenu);
  for (const MenuClick& line : kMenuClicks)
    MarkClickArea(line.column, line.row, line.width, line.keys);
}

void RunMainMenu() {
  do {
    ShowMainMenu();
    ReadMenuChoice();
    // A confirmed quit starts nothing, whatever MenuChoice holds.
    if (FieldNo != EscapeMark) StartDemonstration(MenuChoice);
  } while (FieldNo != EscapeMark);
}

void RunProgram() {
  InitConsole();
  SetBreakCheck(false);
  LoadSettings();
  ApplyColors();
  // Has to run before the menu is drawn, since ShowMainMenu writes only the text stored here and
  // does not ask for the date again.
  SetMenuDate();
  ShowTitleScreen();
  RunMainMenu();
  ShowFarewell();
  ExitProgram(0);
}
