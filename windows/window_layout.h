// What the console's window shows of the screen model: the 80x25 grid at
// the window's top left (not the buffer's, which may hold lines scrolled
// back), the border colour in the rest of a larger window, and in a smaller
// one the notice in place of the grid, drawn again once the window is large
// enough; and where the program's end leaves the cursor. Portable: the
// backend writes what this lays out, in the buffer's cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "windows/screen_writer.h"

namespace quarnelbrook::detail {

// A cell of the console's screen buffer, 0-based.
struct BufferPosition {
  int column = 0;
  int row = 0;
  friend bool operator==(const BufferPosition&, const BufferPosition&) = default;
};

// The part of the screen buffer the console's window shows.
struct ConsoleWindow {
  BufferPosition origin;   // the window's top left cell
  int columns = kScreenColumns;
  int rows = kScreenRows;
  int buffer_rows = kScreenRows;
  friend bool operator==(const ConsoleWindow&, const ConsoleWindow&) = default;
};

// Rows of the grid, as the layout's cells hold them, written with the
// first cell of the first row at `at`.
struct GridWrite {
  RowRun rows;
  BufferPosition at;
  friend bool operator==(const GridWrite&, const GridWrite&) = default;
};

// `count` blank cells from `from` along its row, in `attributes`.
struct BlankRun {
  BufferPosition from;
  int count = 0;
  uint16_t attributes = 0;
  friend bool operator==(const BlankRun&, const BlankRun&) = default;
};

// Characters from `from` along its row, over the attributes there.
struct TextRun {
  BufferPosition from;
  std::string text;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Where the program's end leaves the cursor. With `then_new_line` there is
// no row below to go to: a new line written at `position` scrolls the
// buffer by one.
struct LeavingPosition {
  BufferPosition position;
  bool then_new_line = false;
  friend bool operator==(const LeavingPosition&, const LeavingPosition&) = default;
};

// One update of the window, written in this order: the grid's rows, the
// blanks, the texts, then the cursor moved.
struct WindowUpdate {
  std::vector<GridWrite> grid;
  std::vector<BlankRun> blanks;
  std::vector<TextRun> texts;
  std::optional<BufferPosition> cursor;
  std::optional<LeavingPosition> leaving;   // none: where it was
};

class WindowLayout {
 public:
  // Nothing is known to be in the window: the next update draws all of it.
  void Invalidate();

  // Whether the last update was for `window`, and nothing since made what
  // it shows unknown.
  bool UpToDateFor(const ConsoleWindow& window) const { return window_ == window; }

  // What to write to show `screen` in `window`: all of it in a window other
  // than the last update's or after Invalidate, else the grid's rows that
  // changed, the border when its colour did, the cursor; nothing while the
  // notice stays. What it lays out counts as shown from here on.
  WindowUpdate Update(const ScreenModel& screen, const ConsoleWindow& window);

  // The grid's cells, of which an update names the rows to write.
  const ConsoleCells& Cells() const { return cells_; }

 private:
  ScreenWriter writer_;
  ConsoleCells cells_{};
  std::optional<ConsoleWindow> window_;   // the last update's
  int border_shown_ = -1;                 // none yet
  bool notice_shown_ = false;
};

}   // namespace quarnelbrook::detail
