/*
 * Compares each screen row with a kept copy, converts the changed rows to console cells and joins
 * adjacent ones into runs.
 */
#include "windows/screen_writer.h"

#include <algorithm>

#include "console/cp437.h"

namespace quarnelbrook::detail {

ConsoleCell ConsoleCellOf(const Cell& cell) {
  // Every code page 437 glyph is in the Basic Multilingual Plane.
  return {static_cast<char16_t>(UnicodeOfPc(cell.ch)),
          static_cast<uint16_t>(cell.attribute & 0x7F)};
}

std::vector<RowRun> ScreenWriter::Update(const ScreenModel& screen, ConsoleCells& cells) {
  std::vector<RowRun> runs;
  for (int row = 0; row < kScreenRows; ++row) {
    const auto from = screen.cells.begin() + row * kScreenColumns;
    const auto shown = written_.begin() + row * kScreenColumns;
    // While `known_` is false the copy proves nothing, so every row is taken; a skipped row leaves
    // its part of `cells` as it was.
    if (known_ && std::equal(from, from + kScreenColumns, shown)) continue;
    std::copy(from, from + kScreenColumns, shown);
    for (int column = 0; column < kScreenColumns; ++column) {
      cells[static_cast<size_t>(row * kScreenColumns + column)] = ConsoleCellOf(from[column]);
    }
    // With {3, 2} last, row 5 extends it to {3, 3}, while row 6 starts {6, 1}.
    if (!runs.empty() && runs.back().first + runs.back().count == row) {
      ++runs.back().count;
    } else {
      runs.push_back({row, 1});
    }
  }
  known_ = true;
  return runs;
}

}   // namespace quarnelbrook::detail
