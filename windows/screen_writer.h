// The screen model as the console's character cells: code page 437 glyphs
// as their Unicode characters, the PC's attribute byte as the console's
// (the two share the order of the colour bits), and only the rows that
// changed since the last write.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_model.h"

namespace quarnelbrook::detail {

// The console's cell for a PC cell. The console cannot blink: bit 7 (blink)
// is left out, where the console would take it for a bright background.
CHAR_INFO ConsoleCellOf(const Cell& cell);

// Consecutive grid rows, 0-based, to write with one call.
struct RowRun {
  int first;
  int count;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

using ConsoleCells = std::array<CHAR_INFO, kScreenColumns * kScreenRows>;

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
