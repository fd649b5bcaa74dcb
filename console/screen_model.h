// The model of the PC text screen that every console operation changes and
// every backend shows. Read-only for everything but the console itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quarnelbrook::detail {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// An attribute byte as the PC keeps it: bit 7 blink, bits 4-6 background,
// bits 0-3 text colour.
inline constexpr uint8_t MakeAttribute(uint8_t text_color, uint8_t background, bool blink) {
  return static_cast<uint8_t>((blink ? 0x80 : 0) | ((background & 7) << 4) | (text_color & 15));
}
// The three parts of an attribute byte.
inline constexpr uint8_t TextColorOf(uint8_t attribute) {
  return attribute & 15;
}
inline constexpr uint8_t BackgroundOf(uint8_t attribute) {
  return (attribute >> 4) & 7;
}
inline constexpr bool BlinkOf(uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

struct Cell {
  uint8_t ch = ' ';
  uint8_t attribute = MakeAttribute(7, 0, false);
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A fresh stamp for a row that may have changed. One counter serves every
// model, so two rows with the same stamp hold the same cells, in copies too.
uint64_t NewRowStamp();

struct ScreenModel {
  // Written through At, or with MarkAllRows after writing here directly.
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  // Each row's stamp, renewed by every write: a backend that remembers the
  // stamps it showed looks only at the rows whose stamp moved on.
  std::array<uint64_t, kScreenRows> row_stamps{};
  uint8_t cursor_x = 1;                             // 1-80
  uint8_t cursor_y = 1;                             // 1-25
  uint8_t attribute = MakeAttribute(7, 0, false);   // colours of the next output
  uint8_t border_color = 0;
  uint8_t video_mode = 3;
  bool break_check = true;

  // The cell at column 1-80, row 1-25; positions are not checked.
  const Cell& At(int column, int row) const {
    return cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  Cell& At(int column, int row) {
    row_stamps[static_cast<size_t>(row - 1)] = NewRowStamp();
    return cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  void MarkAllRows() {
    for (uint64_t& stamp : row_stamps) stamp = NewRowStamp();
  }
  // The 80 characters of a row, as bytes.
  std::string RowText(int row) const;
};

// The screen as the console holds it now.
const ScreenModel& Screen();

// Puts the console back to its power-on state; the testing component's
// ResetScreenModel (testing/testing.h).
void ResetConsole();

}   // namespace quarnelbrook::detail
