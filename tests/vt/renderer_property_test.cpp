// The renderer against a terminal emulator (libvterm): for random pairs of
// screens, terminal sizes and terminal kinds, the update from the first
// screen to the second must leave the terminal showing exactly the second:
// every cell's character and colours, the border colour everywhere beyond
// the grid, and the cursor. Byte counts are the other renderer tests' job.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/cp437.h"
#include "console/screen_model.h"
#include "vt/terminal_renderer.h"
#include "tests/support/vterm_pc_color.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// A terminal of its own size, in the modes the tty session sets up.
class Emulator {
 public:
  Emulator(int columns, int rows) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursor_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");   // no auto-wrap, as the session sets up
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return pos;
  }
  bool CursorVisible() const { return cursor_; }

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_ = true;
};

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

// Adds a failure for every way the terminal differs from `screen`; true
// when it shows it exactly.
bool ShowsExactly(const Emulator& terminal, const ScreenModel& screen, int columns, int rows) {
  int faults = 0;
  auto fault = [&](const std::string& what) {
    if (++faults <= 5) ADD_FAILURE() << what;
  };
  const int shown_rows = std::min(rows, kScreenRows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const VTermScreenCell cell = terminal.CellAt(column, row);
      const char32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const int text = vterm_pc::PcColorOf(cell.fg, true);
      const int background = vterm_pc::PcColorOf(cell.bg, false);
      const std::string where = std::to_string(column) + "," + std::to_string(row);
      if (column > kScreenColumns || row > kScreenRows) {
        if (ch != U' ' || background != screen.border_color) {
          fault("border cell " + where + ": character U+" + std::to_string(ch) + ", background " +
                std::to_string(background) + ", border " + std::to_string(screen.border_color));
        }
        continue;
      }
      if (row > shown_rows) continue;
      const Cell& want = screen.At(column, row);
      const char32_t want_ch = (want.ch == ' ' || want.ch == 0) ? U' ' : UnicodeOfPc(want.ch);
      const bool blank = want_ch == U' ' || want_ch == U'\u00A0';
      if (ch != want_ch || background != BackgroundOf(want.attribute) ||
          (!blank && text != TextColorOf(want.attribute)) ||
          (cell.attrs.blink != 0) != BlinkOf(want.attribute)) {
        fault("cell " + where + ": U+" + std::to_string(ch) + " text " + std::to_string(text) +
              " background " + std::to_string(background) + " blink " +
              std::to_string(cell.attrs.blink) + ", expected U+" + std::to_string(want_ch) +
              " attribute " + std::to_string(want.attribute));
      }
    }
  }
  const VTermPos cursor = terminal.Cursor();
  if (screen.cursor_y <= shown_rows) {
    if (!terminal.CursorVisible() || cursor.col + 1 != screen.cursor_x ||
        cursor.row + 1 != screen.cursor_y) {
      fault("cursor at " + std::to_string(cursor.col + 1) + "," + std::to_string(cursor.row + 1) +
            (terminal.CursorVisible() ? "" : " hidden") + ", expected " +
            std::to_string(screen.cursor_x) + "," + std::to_string(screen.cursor_y));
    }
  } else if (terminal.CursorVisible()) {
    fault("the cursor on row 25 shows on a terminal of 24 rows");
  }
  return faults == 0;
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

    Emulator terminal(columns, rows);
    // Whatever the terminal showed before the program: the first draw must
    // cover all of it.
    terminal.Feed("\x1b[41;33mleft over\x1b[12;100Hby the shell\x1b[0m\x1b[30;5H$ ");
    TerminalRenderer renderer(kind.traits);
    terminal.Feed(renderer.Render(first, columns, rows));
    if (!ShowsExactly(terminal, first, columns, rows)) break;
    terminal.Feed(renderer.Render(second, columns, rows));
    if (!ShowsExactly(terminal, second, columns, rows)) break;
    EXPECT_EQ(renderer.Render(second, columns, rows), "") << "nothing changed since";
  }
}

}   // namespace
