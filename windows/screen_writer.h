// The screen model as the console's character cells: code page 437 glyphs
// as their Unicode characters, the PC's attribute byte as the console's
// (the two share the order of the colour bits), and only the rows that
// changed since the last write. Portable: the cells are the console's own
// character cells' fields, with the console's values
// (windows/console_records.h converts and checks them).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_model.h"

namespace quarnelbrook::detail {

// One character cell of the console.
struct ConsoleCell {
  char16_t character = u' ';   // a UTF-16 unit
  uint16_t attributes = 0;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The console's attribute bits, as <windows.h> numbers them. Above them
// are flags for lines drawn round a cell, which the PC has not.
namespace console_attribute {
inline constexpr uint16_t kForegroundBlue = 0x01, kForegroundGreen = 0x02, kForegroundRed = 0x04,
                          kForegroundIntensity = 0x08, kBackgroundBlue = 0x10,
                          kBackgroundGreen = 0x20, kBackgroundRed = 0x40,
                          kBackgroundIntensity = 0x80;
}   // namespace console_attribute

// The console's cell for a PC cell. The console cannot blink: bit 7 (blink)
// is left out, where the console would take it for a bright background.
ConsoleCell ConsoleCellOf(const Cell& cell);

// Consecutive grid rows, 0-based, to write with one call.
struct RowRun {
  int first;
  int count;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

using ConsoleCells = std::array<ConsoleCell, kScreenColumns * kScreenRows>;

class ScreenWriter {
 public:
  // Nothing is known to be on the console: the next update has every row.
  void Invalidate() { known_ = false; }

  // The rows of `screen` that differ from what was written before, as runs,
  // their cells put into `cells` (the whole grid, row by row). They count as
  // written from here on.
  std::vector<RowRun> Update(const ScreenModel& screen, ConsoleCells& cells);

 private:
  std::array<Cell, kScreenColumns * kScreenRows> written_{};
  bool known_ = false;
};

}   // namespace quarnelbrook::detail
