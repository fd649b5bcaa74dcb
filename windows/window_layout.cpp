#include "windows/window_layout.h"

#include <algorithm>

#include "console/small_window_notice.h"

namespace quarnelbrook::detail {

namespace {

// The notice shows in the console's usual light grey on black.
constexpr uint16_t kNoticeAttributes = console_attribute::kForegroundRed |
                                       console_attribute::kForegroundGreen |
                                       console_attribute::kForegroundBlue;

BufferPosition At(const ConsoleWindow& window, int column, int row) {   // 0-based, in the window
  return {window.origin.column + column, window.origin.row + row};
}

// The start of the line below the window's first `rows` rows, made by
// scrolling when the buffer has none.
LeavingPosition LeavingBelow(const ConsoleWindow& window, int rows) {
  const int below = window.origin.row + rows;
  if (below >= window.buffer_rows) return {{0, window.buffer_rows - 1}, true};
  return {{0, below}, false};
}

// The window beyond the grid, in the border colour; the console shows all
// sixteen colours as backgrounds.
void LayOutBorder(const ConsoleWindow& window, uint8_t color, std::vector<BlankRun>& blanks) {
  const auto attributes = static_cast<uint16_t>((color & 15) << 4);
  const int beside = window.columns - kScreenColumns;   // columns right of the grid, 0 or more
  for (int row = 0; row < window.rows; ++row) {
    if (row >= kScreenRows) {
      blanks.push_back({At(window, 0, row), window.columns, attributes});
    } else if (beside > 0) {
      blanks.push_back({At(window, kScreenColumns, row), beside, attributes});
    }
  }
}

// The whole window blank, the notice's lines from its top left, the cursor
// below them.
void LayOutNotice(const ConsoleWindow& window, WindowUpdate& update) {
  for (int row = 0; row < window.rows; ++row) {
    update.blanks.push_back({At(window, 0, row), window.columns, kNoticeAttributes});
  }
  const std::vector<std::string> lines =
      SmallWindowNotice(kScreenRows, window.columns, window.rows);
  const int count = static_cast<int>(lines.size());
  for (int row = 0; row < count; ++row) update.texts.push_back({At(window, 0, row), lines[row]});
  update.cursor = At(window, 0, std::min(count, window.rows - 1));
  update.leaving = LeavingBelow(window, count);
}

}   // namespace

void WindowLayout::Invalidate() {
  window_.reset();
  writer_.Invalidate();
  border_shown_ = -1;
  notice_shown_ = false;
}

WindowUpdate WindowLayout::Update(const ScreenModel& screen, const ConsoleWindow& window) {
  if (!UpToDateFor(window)) Invalidate();
  window_ = window;
  WindowUpdate update;
  if (window.columns < kScreenColumns || window.rows < kScreenRows) {
    if (!notice_shown_) LayOutNotice(window, update);
    notice_shown_ = true;
    return update;
  }
  for (const RowRun& run : writer_.Update(screen, cells_)) {
    update.grid.push_back({run, At(window, 0, run.first)});
  }
  if (border_shown_ != screen.border_color) {
    LayOutBorder(window, screen.border_color, update.blanks);
    border_shown_ = screen.border_color;
  }
  update.cursor = At(window, screen.cursor_x - 1, screen.cursor_y - 1);
  update.leaving = LeavingBelow(window, kScreenRows);
  return update;
}

}   // namespace quarnelbrook::detail
