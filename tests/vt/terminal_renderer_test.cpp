// The renderer's bytes where the bytes themselves are the point: the colour
// sequences for each kind of terminal, the alternate set's sequences, and
// that no character of the screen ever goes out as a control. What updates
// make a terminal show: renderer_screen_test.cpp.
#include "vt/terminal_renderer.h"
#include "tests/vt/alternate_charsets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quarnelbrook;
using namespace quarnelbrook::detail;
using namespace alternate_charsets;

namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:
  // A first full draw, so that later renders send only changes, and the
  // default colours in force: a glyph drawn in them and taken away again
  // (a blank screen's erase sets only its background).
  std::string Start(TerminalTraits traits = {}) {
    renderer_.emplace(traits);
    const Cell corner = screen_.At(80, 25);
    screen_.At(80, 25) = Cell{'.', Cell{}.attribute};
    std::string sent = renderer_->Render(screen_, 80, 25);
    screen_.At(80, 25) = corner;
    return sent + renderer_->Render(screen_, 80, 25);
  }
  std::string Render() { return renderer_->Render(screen_, 80, 25); }
  // The update once the model's cursor is at `column`, `row`.
  std::string MoveCursor(int column, int row) {
    screen_.cursor_x = static_cast<uint8_t>(column);
    screen_.cursor_y = static_cast<uint8_t>(row);
    return Render();
  }

  ScreenModel screen_;
  std::optional<TerminalRenderer> renderer_;
};

TEST_F(TerminalRendererTest, MapsPcColoursToTheTerminal) {
  TerminalTraits sixteen, eight, direct, mono, linux_console, two_fifty_six;
  eight.colors = 8;
  linux_console.colors = 8;
  linux_console.color3_is_brown = true;
  two_fifty_six.colors = 256;
  direct.direct_color = true;
  mono.colors = 2;
  struct Case {
    const char* what;
    TerminalTraits traits;
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {"blue on red", sixteen, MakeAttribute(1, 4, false), "\x1b[34;41m"},
      {"cyan on brown: brown drawn red", sixteen, MakeAttribute(3, 6, false), "\x1b[36;41m"},
      {"bright yellow blinking", sixteen, MakeAttribute(14, 6, true), "\x1b[5;93;41m"},
      {"dark grey", sixteen, MakeAttribute(8, 0, false), "\x1b[90m"},
      {"bold for bright on 8 colours", eight, MakeAttribute(14, 0, false), "\x1b[1;33m"},
      {"the PC palette in direct colour", direct, MakeAttribute(6, 7, false),
       "\x1b[38;2;170;85;0;48;2;170;170;170m"},
      {"monochrome reverse", mono, MakeAttribute(0, 7, false), "\x1b[7m"},
      {"monochrome intense", mono, MakeAttribute(15, 0, false), "\x1b[1m"},
      // Brown as a background where colour 3 is olive.
      {"yellow on brown on 8 colours", eight, MakeAttribute(14, 6, false), "\x1b[1;33;41m"},
      {"brown on brown stays hidden", sixteen, MakeAttribute(6, 6, false), "\x1b[31;41m"},
      {"brown text keeps colour 3", sixteen, MakeAttribute(6, 1, false), "\x1b[33;44m"},
      {"the Linux console's colour 3 is brown", linux_console, MakeAttribute(14, 6, false),
       "\x1b[1;33;43m"},
      {"256 colours keep the nearest brown", two_fifty_six, MakeAttribute(14, 6, false),
       "\x1b[38;5;227;48;5;130m"},
  };
  for (const Case& c : cases) {
    screen_ = ScreenModel{};
    Start(c.traits);
    screen_.At(1, 1) = Cell{'A', c.attribute};
    EXPECT_EQ(MoveCursor(2, 1), std::string(c.sgr) + "A") << c.what;
  }
}

// Without 24-bit colour a 256-colour terminal gets the palette entries
// nearest to the PC's colours: its entries 0-15 are each terminal's own
// (brown as olive, light grey as white...), the cube and the grey ramp are
// the same everywhere.
TEST_F(TerminalRendererTest, PicksTheNearestPaletteEntriesOn256Colours) {
  TerminalTraits indexed;
  indexed.colors = 256;
  struct Case {
    uint8_t pc;
    int entry;   // the entry's colour beside the PC's
  };
  constexpr Case kCases[] = {
      {0, 16},     // #000000 #000000
      {1, 19},     // #0000AA #0000AF
      {2, 34},     // #00AA00 #00AF00
      {3, 37},     // #00AAAA #00AFAF
      {4, 124},    // #AA0000 #AF0000
      {5, 127},    // #AA00AA #AF00AF
      {6, 130},    // #AA5500 #AF5F00, not the olive of entry 3
      {7, 248},    // #AAAAAA #A8A8A8 of the grey ramp, nearer than #AFAFAF of the cube
      {8, 240},    // #555555 #585858
      {9, 63},     // #5555FF #5F5FFF
      {10, 83},    // #55FF55 #5FFF5F
      {11, 87},    // #55FFFF #5FFFFF
      {12, 203},   // #FF5555 #FF5F5F
      {13, 207},   // #FF55FF #FF5FFF
      {14, 227},   // #FFFF55 #FFFF5F
      {15, 231},   // #FFFFFF #FFFFFF
  };
  for (const Case& c : kCases) {
    const std::string entry = std::to_string(c.entry);
    screen_ = ScreenModel{};
    Start(indexed);   // light grey on black
    screen_.At(1, 1) = Cell{'A', MakeAttribute(c.pc, 0, false)};
    EXPECT_EQ(MoveCursor(2, 1), (c.pc == 7 ? "" : "\x1b[38;5;" + entry + "m") + "A")
        << "text colour " << int{c.pc};
    if (c.pc > 7) continue;   // the background has colours 0-7
    screen_ = ScreenModel{};
    Start(indexed);
    screen_.At(1, 1) = Cell{'A', MakeAttribute(7, c.pc, false)};
    EXPECT_EQ(MoveCursor(2, 1), (c.pc == 0 ? "" : "\x1b[48;5;" + entry + "m") + "A")
        << "background " << int{c.pc};
  }
}

// Strips the escape sequences the renderer sends and checks that what is
// left holds no control: no C0 byte but CR and LF, no DEL, no C1 character.
void ExpectNoRawControls(const std::string& out) {
  size_t i = 0;
  while (i < out.size()) {
    const auto byte = static_cast<uint8_t>(out[i]);
    if (byte == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ(out[i + 1], '[') << "at " << i;
      i += 2;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7e)) ++i;
      ++i;
      continue;
    }
    ASSERT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n')
        << "byte " << int(byte) << " at " << i;
    ASSERT_NE(byte, 0x7f);
    if (byte == 0xc2 && i + 1 < out.size()) {
      ASSERT_GE(static_cast<uint8_t>(out[i + 1]), 0xa0) << "a C1 control at " << i;
    }
    ++i;
  }
}

TEST_F(TerminalRendererTest, EveryPcCodeGoesOutAsAGlyph) {
  Start();
  for (int code = 0; code < 256; ++code) {
    screen_.cells[static_cast<size_t>(code)] = Cell{static_cast<uint8_t>(code), 0x07};
  }
  screen_.MarkAllRows();
  const std::string out = Render();
  ExpectNoRawControls(out);
  EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);   // code 27 as a left arrow

  TerminalTraits ascii;
  ascii.utf8 = false;
  Start(ascii);
  for (int code = 0; code < 256; ++code) {
    screen_.cells[static_cast<size_t>(code)] = Cell{static_cast<uint8_t>(255 - code), 0x07};
  }
  screen_.MarkAllRows();
  const std::string plain = Render();
  ExpectNoRawControls(plain);
  for (char c : plain) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
}

TEST_F(TerminalRendererTest, DrawsLinesAndBlocksInTheAlternateSetWithoutUtf8) {
  struct Case {
    const char* what;
    AlternateCharset acs;
    std::string cells;   // PC codes from column 1 of row 1, in light grey
    std::string sent;
  };
  const Case cases[] = {
      {"a box top", kXtermAcs, "\xDA\xC4\xC4\xBF", "\x1b(0lqqk\x1b(B"},
      {"text after a line", kXtermAcs, "\xB3 A", "\x1b(0x\x1b(B A"},
      {"a double line without double glyphs: the single line", kXtermAcs,
       "\xC9\xCD\xBB\xBA\xC8\xCD\xBC", "\x1b(0lqkxmqj\x1b(B"},
      {"a double line with double glyphs", kDoubleAcs, "\xC9\xCD\xBB\xBA\xCE",
       "\x0e"
       "CRBYE\x0f"},
      {"single one way, double the other: single", kDoubleAcs, "\xD5\xB8\xD7\xC6\xB5",
       "\x0elkntu\x0f"},
      {"shades: the board where there is one, else the checker board", kShiftedAcs,
       "\xB0\xB1\xB2\xDB", "\x0ehaa0\x0f"},
      {"shades and block with no board or block glyph", kXtermAcs, "\xB0\xB1\xB2\xDB",
       "\x1b(0aaa\x1b(B#"},
      {"half blocks have no glyph", kShiftedAcs, "\xDC\xDD\xDE\xDF", "####"},
      {"no line glyphs: ASCII", kNoLinesAcs, "\xDA\xC4\xC5\xB3\xB1", "+-+|\x1b(0a\x1b(B"},
      {"no switch to the set: ASCII", Acs("", "", "", "lqk"), "\xDA\xC4\xBF", "+-+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_ = ScreenModel{};
    TerminalTraits traits;
    traits.utf8 = false;
    traits.acs = c.acs;
    EXPECT_EQ(Start(traits).rfind(c.acs.enable, 0), 0u) << "made ready on the first draw";
    for (size_t i = 0; i < c.cells.size(); ++i) {
      screen_.At(static_cast<int>(i + 1), 1).ch = static_cast<uint8_t>(c.cells[i]);
    }
    EXPECT_EQ(MoveCursor(static_cast<int>(c.cells.size() + 1), 1), c.sent);
  }

  // The set is made ready again once the terminal's state is unknown.
  TerminalTraits traits;
  traits.utf8 = false;
  traits.acs = kShiftedAcs;
  Start(traits);
  renderer_->Invalidate();
  EXPECT_EQ(Render().rfind("\x1b(B\x1b)0", 0), 0u);

  // With UTF-8 the glyphs go out as characters, whatever the set.
  traits.utf8 = true;
  screen_ = ScreenModel{};
  EXPECT_EQ(Start(traits).find("\x1b)0"), std::string::npos);
  screen_.At(1, 1).ch = 0xC4;
  EXPECT_EQ(MoveCursor(2, 1), "\u2500");
}

}   // namespace
