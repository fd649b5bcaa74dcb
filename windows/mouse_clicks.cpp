#include "windows/mouse_clicks.h"

namespace quarnelbrook::detail {

namespace {

// The grid's cell at a buffer position, when the window shows the grid
// there (a smaller window shows a notice instead).
std::optional<GridCell> GridCellAt(BufferPosition at, const ConsoleWindow& window) {
  if (window.columns < kScreenColumns || window.rows < kScreenRows) return std::nullopt;
  const int column = at.column - window.origin.column + 1;
  const int row = at.row - window.origin.row + 1;
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return std::nullopt;
  return GridCell{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
}

}   // namespace

std::optional<GridCell> MouseClicks::Take(const ConsoleMouseEvent& event,
                                          const ConsoleWindow& window) {
  const bool left_down = (event.buttons & console_mouse::kLeftButton) != 0;
  if (event.flags == console_mouse::kMoved) {
    // Held down onto another cell: a selection's drag, not a click.
    if (pressed_ && !(*pressed_ == event.at)) pressed_.reset();
    return std::nullopt;
  }
  if (event.flags != 0 && event.flags != console_mouse::kDoubleClick) return std::nullopt;
  if (left_down) {
    if (!pressed_) pressed_ = event.at;
    return std::nullopt;
  }
  if (!pressed_) return std::nullopt;
  const BufferPosition pressed = *pressed_;
  pressed_.reset();
  if (!(pressed == event.at)) return std::nullopt;
  return GridCellAt(event.at, window);
}

}   // namespace quarnelbrook::detail
