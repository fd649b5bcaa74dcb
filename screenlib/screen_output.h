// Texts and values written at a column and row in the current colours.
// A position off the screen is ignored by the console: the output then
// goes where the cursor stands.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnelbrook {

// The longest text WriteAt and ShowError take; the rest is cut off.
inline constexpr size_t kMaxLineText = 80;

// A yes/no value: 0 no, Unanswered not answered yet, anything else yes.
// The library stores 1 for yes.
inline constexpr uint8_t Unanswered = 128;

// Writes the first 80 characters of the text at column x, row y. The cursor
// ends behind the text.
void WriteAt(std::string_view text, uint8_t x, uint8_t y);

// Blanks row y from column x to column 80; the cursor stays at x, y.
void ClearLine(uint8_t x, uint8_t y);

// Writes the value right-aligned in `width` at column x, row y; a wider
// number is written whole.
void WriteIntAt(int16_t value, uint8_t width, uint8_t x, uint8_t y);

// Writes the value in fixed-point form with `decimals` decimals,
// right-aligned in `width`, at column x, row y.
void WriteRealAt(double value, uint8_t width, uint8_t decimals, uint8_t x, uint8_t y);

// True unless the value is Unanswered.
bool IsAnswered(uint8_t value);

// Writes "___" for Unanswered, "NO " for 0 and "YES" for any other value at
// column x, row y; each overwrites the others.
void WriteYesNoAt(uint8_t value, uint8_t x, uint8_t y);

}   // namespace quarnelbrook
