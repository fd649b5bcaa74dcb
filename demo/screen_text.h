// A screen's fixed texts as a table of (column, row, text), read top to
// bottom like the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ScreenText {
  uint8_t column;
  uint8_t row;
  std::string_view text;
};

// Writes every text of the table with WriteAt in the colours in force.
void WriteScreenTexts(std::span<const ScreenText> texts);
