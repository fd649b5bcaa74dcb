// The line-editing model the field editors share: a field of `width` cells
// at column x, row y, its text standing left-aligned from x with "_" in
// every cell behind it, and a cursor that counts the characters in front of
// it (0 to the length of the text). While a key is awaited the screen cursor
// stands at column x + cursor.
#pragma once

#include <cstdint>
#include <string>

#include "screenlib/commands.h"

namespace quarnelbrook {

// The cells of a field that lie on the screen: `width`, narrowed so that the
// field ends at column 80 at the latest, and 0 for a field that starts off
// the screen. Editors use this width for everything, so no field wraps.
uint8_t FieldCellsOnScreen(uint8_t width, uint8_t x, uint8_t y);

// Puts the screen cursor at column x + cursor, row y. Behind a full field
// that ends at column 80 it waits on column 80, the last cell there is.
void PlaceFieldCursor(uint8_t x, uint8_t cursor, uint8_t y);

// Puts ch into the text at the cursor and moves the cursor behind it, then
// writes the text from the new character on (at most `width` characters) at
// the screen cursor, which must stand at x + cursor. The caller decides
// beforehand whether ch may go in. The screen cursor ends behind what was
// written.
void InsertAtCursor(std::string& text, uint8_t& cursor, char ch, uint8_t width);

// Applies one command of EditingKeys to the text and cursor of the field at
// column x, row y, and brings the field on screen up to date; the screen
// cursor must stand at x + cursor. Home and End move the cursor; Left,
// Right, Backspace and Delete click at an edge and change nothing there;
// Clear empties the text and shows `width` underscores. Backspace and Delete
// rewrite the field from the removed character on and put one "_" into the
// cell the text gave up. Other codes do nothing. Widths above 80 count as 80.
void EditCommand(std::string& text, uint8_t& cursor, KeyCommand command, uint8_t width, uint8_t x,
                 uint8_t y);

// For a field text the typing rules should never let through: writes
// "** CONVERSION ERROR " and the error position at column x, row y (the cell
// behind the field) and ends the program with exit code 0.
[[noreturn]] void ReportConversionError(uint8_t x, uint8_t y, uint16_t position);

}   // namespace quarnelbrook
