// The renderer against a terminal emulator (libvterm): for random pairs of
// screens, terminal sizes and terminal kinds, the update from the first
// screen to the second must leave the terminal showing exactly the second:
// every cell's character and colours, the border colour everywhere beyond
// the grid, and the cursor. The emulator lacks what the kind of terminal
// lacks (erasing in colour, erasing n characters), so an erase sent to a
// terminal that cannot do it shows. Byte counts are the other renderer
// tests' job.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/screen_model.h"
#include "tests/support/vterm_screen.h"
#include "vt/terminal_renderer.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;
using vterm_pc::Emulator;
using vterm_pc::ShowsExactly;

namespace {

// Screens with the shapes programs make: filled backgrounds, runs of text
// and of blanks in one colour, single cells of any code, a border, a cursor.
class ScreenMaker {
 public:
  explicit ScreenMaker(uint32_t seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool OneIn(int n) { return Between(1, n) == 1; }

  uint8_t Attribute() { return static_cast<uint8_t>(OneIn(6) ? Between(0, 255) : Between(0, 127)); }

  void Fill(ScreenModel& screen, uint8_t attribute) {
    for (Cell& cell : screen.cells) cell = Cell{' ', attribute};
    screen.MarkAllRows();
  }

  // A few runs of text, of blanks and of single cells.
  void Scribble(ScreenModel& screen, int runs) {
    for (int i = 0; i < runs; ++i) {
      const int row = Between(1, kScreenRows);
      const int column = Between(1, kScreenColumns);
      const int length = Between(1, kScreenColumns - column + 1);
      const uint8_t attribute = Attribute();
      const int kind = Between(0, 2);
      for (int c = column; c < column + length; ++c) {
        uint8_t ch = ' ';
        if (kind == 0) ch = static_cast<uint8_t>(Between('A', 'z'));
        if (kind == 1) ch = static_cast<uint8_t>(Between(0, 255));
        screen.At(c, row) = Cell{ch, attribute};
      }
    }
  }

  void PlaceCursorAndBorder(ScreenModel& screen) {
    screen.cursor_x = static_cast<uint8_t>(Between(1, kScreenColumns));
    screen.cursor_y = static_cast<uint8_t>(Between(1, kScreenRows));
    screen.border_color = static_cast<uint8_t>(Between(0, 15));
  }

  ScreenModel First() {
    ScreenModel screen;
    Fill(screen, Attribute());
    Scribble(screen, Between(0, 60));
    PlaceCursorAndBorder(screen);
    return screen;
  }

  // The next screen: a few cells changed, a screen cleared in a colour and
  // drawn again, or one unlike the first; the border kept or changed.
  ScreenModel Next(const ScreenModel& first) {
    ScreenModel screen = first;
    switch (Between(0, 2)) {
      case 0:
        Scribble(screen, Between(1, 8));
        break;
      case 1:
        Fill(screen, Attribute());
        Scribble(screen, Between(0, 20));
        break;
      default:
        screen = First();
    }
    const uint8_t border = first.border_color;
    PlaceCursorAndBorder(screen);
    if (!OneIn(3)) screen.border_color = border;
    return screen;
  }

 private:
  std::mt19937 random_;
};

struct TerminalKind {
  const char* name;
  TerminalTraits traits;
};

TerminalKind Kind(int which) {
  TerminalTraits traits;
  switch (which) {
    case 0:
      return {"16 colours", traits};
    case 1:
      traits.direct_color = true;
      return {"direct colour", traits};
    case 2:
      traits.colors = 256;
      return {"256 colours", traits};
    case 3:
      traits.erase_runs = false;
      return {"no erase of n characters", traits};
    default:
      traits.erase_in_color = false;
      return {"erases in the default colour", traits};
  }
}

// The screen as a terminal of the kind shows it: where its colour 3 is olive,
// a brown background in red, and brown text on it with it.
ScreenModel AsDrawn(ScreenModel screen, const TerminalTraits& traits) {
  if (traits.colors >= 256 || traits.direct_color || traits.color3_is_brown) return screen;
  constexpr uint8_t kBrown = 6, kRed = 4;
  for (Cell& cell : screen.cells) {
    if (BackgroundOf(cell.attribute) != kBrown) continue;
    const uint8_t text = TextColorOf(cell.attribute);
    cell.attribute = MakeAttribute(text == kBrown ? kRed : text, kRed, BlinkOf(cell.attribute));
  }
  if (screen.border_color == kBrown) screen.border_color = kRed;
  return screen;
}

TEST(RendererPropertyTest, AnUpdateFromOneScreenToAnotherShowsExactlyTheSecond) {
  constexpr uint32_t kSeed = 20261225;
  constexpr int kPairs = 400;
  ScreenMaker maker(kSeed);
  for (int pair = 0; pair < kPairs; ++pair) {
    const int columns = maker.OneIn(4) ? kMinTerminalColumns : maker.Between(80, 200);
    const int rows = maker.OneIn(4) ? maker.Between(24, 25) : maker.Between(24, 60);
    const TerminalKind kind = Kind(maker.Between(0, 4));
    SCOPED_TRACE("pair " + std::to_string(pair) + " (seed " + std::to_string(kSeed) + "), " +
                 std::to_string(columns) + "x" + std::to_string(rows) + ", " + kind.name);
    const ScreenModel first = maker.First();
    const ScreenModel second = maker.Next(first);

    // A terminal of the kind the traits describe.
    Emulator terminal(columns, rows, {!kind.traits.erase_in_color, !kind.traits.erase_runs});
    // Whatever the terminal showed before the program: the first draw must
    // cover all of it.
    terminal.Feed("\x1b[41;33mleft over\x1b[12;100Hby the shell\x1b[0m\x1b[30;5H$ ");
    TerminalRenderer renderer(kind.traits);
    terminal.Feed(renderer.Render(first, columns, rows));
    if (!ShowsExactly(terminal, AsDrawn(first, kind.traits), columns, rows)) break;
    terminal.Feed(renderer.Render(second, columns, rows));
    if (!ShowsExactly(terminal, AsDrawn(second, kind.traits), columns, rows)) break;
    EXPECT_EQ(renderer.Render(second, columns, rows), "") << "nothing changed since";
  }
}

}   // namespace
