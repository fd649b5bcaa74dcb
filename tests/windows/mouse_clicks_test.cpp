// Clicks out of the console's mouse events, as a table of event runs.
#include "windows/mouse_clicks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quarnelbrook::detail;

namespace {

constexpr uint32_t kLeft = console_mouse::kLeftButton;
constexpr uint32_t kRight = 0x0002;   // RIGHTMOST_BUTTON_PRESSED
constexpr uint32_t kMoved = console_mouse::kMoved;
constexpr uint32_t kDouble = console_mouse::kDoubleClick;
constexpr uint32_t kWheel = 0x0004;   // MOUSE_WHEELED

ConsoleMouseEvent Event(uint32_t buttons, uint32_t flags, int column, int row) {
  return {buttons, flags, {column, row}};
}

struct Case {
  const char* what;
  std::vector<ConsoleMouseEvent> events;
  ConsoleWindow window;
  std::vector<GridCell> clicks;
};

const ConsoleWindow kGrid{};                            // 80x25 at the buffer's top
const ConsoleWindow kScrolled{{0, 300}, 80, 25, 400};   // the window further down
const ConsoleWindow kWide{{0, 0}, 120, 40, 40};         // the grid and a border around
const ConsoleWindow kSmall{{0, 0}, 60, 20, 20};         // the notice, not the grid

TEST(MouseClicksTest, APressAndReleaseOnOneCellOfTheGridIsAClick) {
  const Case kCases[] = {
      {"press and release", {Event(kLeft, 0, 9, 4), Event(0, 0, 9, 4)}, kGrid, {{10, 5}}},
      {"the grid's corners",
       {Event(kLeft, 0, 0, 0), Event(0, 0, 0, 0), Event(kLeft, 0, 79, 24), Event(0, 0, 79, 24)},
       kGrid,
       {{1, 1}, {80, 25}}},
      {"moves on the cell pressed keep it a click",
       {Event(kLeft, 0, 9, 4), Event(kLeft, kMoved, 9, 4), Event(0, 0, 9, 4)},
       kGrid,
       {{10, 5}}},
      {"a window scrolled down the buffer",
       {Event(kLeft, 0, 2, 302), Event(0, 0, 2, 302)},
       kScrolled,
       {{3, 3}}},
      {"released on another cell: a drag", {Event(kLeft, 0, 9, 4), Event(0, 0, 12, 4)}, kGrid, {}},
      {"moved away and back while held: a drag",
       {Event(kLeft, 0, 9, 4), Event(kLeft, kMoved, 10, 4), Event(kLeft, kMoved, 9, 4),
        Event(0, 0, 9, 4)},
       kGrid,
       {}},
      {"moves without a button", {Event(0, kMoved, 9, 4), Event(0, kMoved, 10, 4)}, kGrid, {}},
      {"a release with no press", {Event(0, 0, 9, 4)}, kGrid, {}},
      {"the right button", {Event(kRight, 0, 9, 4), Event(0, 0, 9, 4)}, kGrid, {}},
      {"the wheel", {Event(0, kWheel, 9, 4), Event(0, 0, 9, 4)}, kGrid, {}},
      {"the second press of a double click is a press",
       {Event(kLeft, 0, 9, 4), Event(0, 0, 9, 4), Event(kLeft, kDouble, 9, 4), Event(0, 0, 9, 4)},
       kGrid,
       {{10, 5}, {10, 5}}},
      {"beside the grid in a wider window",
       {Event(kLeft, 0, 90, 4), Event(0, 0, 90, 4)},
       kWide,
       {}},
      {"below the grid", {Event(kLeft, 0, 9, 30), Event(0, 0, 9, 30)}, kWide, {}},
      {"on the grid in a wider window",
       {Event(kLeft, 0, 79, 24), Event(0, 0, 79, 24)},
       kWide,
       {{80, 25}}},
      {"a window too small shows no grid", {Event(kLeft, 0, 9, 4), Event(0, 0, 9, 4)}, kSmall, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MouseClicks clicks;
    std::vector<GridCell> got;
    for (const ConsoleMouseEvent& event : c.events) {
      if (const std::optional<GridCell> click = clicks.Take(event, c.window)) got.push_back(*click);
    }
    EXPECT_EQ(got, c.clicks);
  }
}

}   // namespace
