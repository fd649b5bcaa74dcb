// Clicks out of the console's mouse events: the left button pressed and let
// go on one cell of the grid, with no other event of it between on another
// cell, is a click on that cell. Portable: the backend hands it the
// console's mouse records in a portable form (console_records.h).
#pragma once

#include <cstdint>
#include <optional>

#include "windows/window_layout.h"

namespace quarnelbrook::detail {

namespace console_mouse {
inline constexpr uint32_t kLeftButton = 0x0001;    // FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr uint32_t kMoved = 0x0001;         // MOUSE_MOVED
inline constexpr uint32_t kDoubleClick = 0x0002;   // DOUBLE_CLICK: the second press of two
}   // namespace console_mouse

// A mouse event of the console: the buttons held after it, what it was (0
// a press or a release, else flags: moved, the second press of a double
// click, a wheel), and the buffer cell under the pointer.
struct ConsoleMouseEvent {
  uint32_t buttons = 0;
  uint32_t flags = 0;
  BufferPosition at;
};

// A cell of the 80x25 grid, 1-based.
struct GridCell {
  uint8_t column = 0;
  uint8_t row = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

class MouseClicks {
 public:
  // Takes the next mouse event of the console whose window is `window`
  // (the grid at its top left when the window holds it); gives the click
  // it ends, if it ends one.
  std::optional<GridCell> Take(const ConsoleMouseEvent& event, const ConsoleWindow& window);

 private:
  std::optional<BufferPosition> pressed_;   // where the left button went down
};

}   // namespace quarnelbrook::detail
