// The diffing renderer: the bytes it sends for the common updates, the
// colours, and that no character of the screen ever goes out as a control.
#include "vt/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:
  // A first full draw, so that later renders send only changes.
  std::string Start(TerminalTraits traits = {}) {
    renderer_.emplace(traits);
    return renderer_->Render(screen_, 80, 25);
  }
  std::string Render(int columns = 80, int rows = 25) {
    return renderer_->Render(screen_, columns, rows);
  }
  // The update once the model's cursor is at `column`, `row`.
  std::string MoveCursor(int column, int row) {
    screen_.cursor_x = static_cast<uint8_t>(column);
    screen_.cursor_y = static_cast<uint8_t>(row);
    return Render();
  }

  ScreenModel screen_;
  std::optional<TerminalRenderer> renderer_;
};

TEST_F(TerminalRendererTest, SendsOnlyWhatChangedInTheFewestBytes) {
  screen_.cursor_x = 10;
  screen_.cursor_y = 5;
  Start();
  EXPECT_EQ(Render(), "");   // nothing changed

  screen_.At(10, 5).ch = 'a';   // a character typed into a field
  EXPECT_EQ(MoveCursor(11, 5), "a");

  EXPECT_EQ(MoveCursor(12, 5), " ");   // one move right: the blank written again is shorter
  EXPECT_EQ(MoveCursor(20, 5), "\x1b[8C");
  EXPECT_EQ(MoveCursor(18, 5), "\x1b[2D");
  EXPECT_EQ(MoveCursor(18, 20), "\x1b[15B");
  EXPECT_EQ(MoveCursor(1, 2), "\x1b[2H");
  EXPECT_EQ(MoveCursor(1, 3), "\n");
  MoveCursor(5, 3);
  EXPECT_EQ(MoveCursor(1, 4), "\r\n");
  screen_.At(4, 4).ch = 'z';   // overtyped from the right: one step back
  MoveCursor(4, 4);
  EXPECT_EQ(MoveCursor(3, 4), "\b");
  EXPECT_EQ(MoveCursor(30, 25), "\x1b[25;30H");

  MoveCursor(1, 6);
  screen_.At(1, 6).ch = 'x';   // two cells apart in one colour: the gap is written again
  screen_.At(3, 6).ch = 'y';
  EXPECT_EQ(MoveCursor(4, 6), "x y");
}

// Every way to the next cell is weighed, a line feed or CR LF and a move
// along the row among them; ties go to the first way tried.
TEST_F(TerminalRendererTest, WeighsEveryWayToTheNextCell) {
  struct Case {
    int from_column, from_row, to_column, to_row;
    const char* sent;
  };
  constexpr Case kCases[] = {
      {30, 8, 22, 9, "\n\x1b[8D"},   // down a row and back along it
      {6, 3, 5, 4, "\n\b"},        {10, 5, 1, 7, "\r\n\n"},
      {10, 5, 12, 6, "\n  "},       // down, then the blanks written again
      {10, 20, 10, 3, "\x1b[3d"},   // up to a row, the column kept
      {10, 2, 10, 20, "\x1b[18B"}, {20, 3, 5, 3, "\x1b[5G"},   // to a column
      {40, 3, 1, 3, "\r"},         {40, 3, 70, 20, "\x1b[20;70H"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.from_column << "," << c.from_row << " to " << c.to_column << "," << c.to_row);
    screen_ = ScreenModel{};
    screen_.cursor_x = static_cast<uint8_t>(c.from_column);
    screen_.cursor_y = static_cast<uint8_t>(c.from_row);
    Start();
    EXPECT_EQ(MoveCursor(c.to_column, c.to_row), c.sent);
  }
}

TEST_F(TerminalRendererTest, ErasesBlankRunsAndClearedScreensInColour) {
  for (Cell& cell : screen_.cells) cell.ch = '#';
  screen_.MarkAllRows();
  Start();
  for (Cell& cell : screen_.cells) cell = Cell{' ', MakeAttribute(7, 1, false)};
  screen_.MarkAllRows();
  screen_.cursor_x = 1;
  screen_.cursor_y = 1;
  EXPECT_EQ(Render(), "\x1b[44m\x1b[2J");

  for (int column = 1; column <= 80; ++column) screen_.At(column, 3).attribute = 0x07;
  const std::string row = Render();
  EXPECT_EQ(row, "\n\n\x1b[40m\x1b[K\x1b[H");   // the rest of the row: erased to its end
  for (int column = 1; column <= 5; ++column) screen_.At(column, 3).attribute = 0x17;
  EXPECT_EQ(Render(), "\n\n\x1b[44m\x1b[5X\x1b[H");   // five blanks: shorter erased
  for (int column = 1; column <= 4; ++column) screen_.At(column, 3).attribute = 0x07;
  EXPECT_EQ(Render(), "\n\n\x1b[40m    \x1b[H");   // four: written

  TerminalTraits no_erase;
  no_erase.erase_in_color = false;
  Start(no_erase);
  for (int column = 1; column <= 80; ++column) screen_.At(column, 3).attribute = 0x27;
  EXPECT_EQ(Render(), "\n\n\x1b[42m" + std::string(80, ' ') + "\x1b[H");
}

// A new screen over an old one: erasing everything and writing the new text
// beats blanking the old text cell by cell. After the terminal's contents
// are lost the same holds.
TEST_F(TerminalRendererTest, DrawsANewScreenOnAnErasedTerminalWhereThatIsShorter) {
  for (int row = 1; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) screen_.At(column, row).ch = '#';
  }
  Start();
  for (Cell& cell : screen_.cells) cell.ch = ' ';
  screen_.MarkAllRows();
  for (int i = 0; i < 5; ++i) screen_.At(5 + i, 10).ch = "Hello"[i];
  EXPECT_EQ(Render(), "\x1b[2J\x1b[10;5HHello\x1b[H");

  renderer_->Invalidate();
  EXPECT_EQ(Render(), "\x1b[0;37;40m\x1b[2J\x1b[10;5HHello\x1b[H");
}

TEST_F(TerminalRendererTest, MapsPcColoursToTheTerminal) {
  TerminalTraits sixteen, eight, direct, mono;
  eight.colors = 8;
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
      {"cyan on brown", sixteen, MakeAttribute(3, 6, false), "\x1b[36;43m"},
      {"bright yellow blinking", sixteen, MakeAttribute(14, 6, true), "\x1b[5;93;43m"},
      {"dark grey", sixteen, MakeAttribute(8, 0, false), "\x1b[90m"},
      {"bold for bright on 8 colours", eight, MakeAttribute(14, 0, false), "\x1b[1;33m"},
      {"the PC palette in direct colour", direct, MakeAttribute(6, 7, false),
       "\x1b[38;2;170;85;0;48;2;170;170;170m"},
      {"monochrome reverse", mono, MakeAttribute(0, 7, false), "\x1b[7m"},
      {"monochrome intense", mono, MakeAttribute(15, 0, false), "\x1b[1m"},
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

// Alternate character sets as terminals describe them: switched by
// designating G0 (xterm) or by shifting to G1 after making it ready
// (screen, the Linux console), with glyph tables of their own.
AlternateCharset Acs(const char* enter, const char* leave, const char* enable, const char* names) {
  AlternateCharset acs{enter, leave, enable, {}};
  for (const char* name = names; *name != '\0'; ++name) {
    acs.glyphs[static_cast<size_t>(*name)] = *name;
  }
  return acs;
}
const AlternateCharset kXtermAcs = Acs("\x1b(0", "\x1b(B", "", "`afgijklmnopqrstuvwxyz{|}~");
const AlternateCharset kShiftedAcs = Acs("\x0e", "\x0f", "\x1b(B\x1b)0", "0ahjklmnqtuvwx");
const AlternateCharset kDoubleAcs = Acs("\x0e", "\x0f", "", "ABCDEFGHIRYjklmnqtuvwx");
const AlternateCharset kNoLinesAcs = Acs("\x1b(0", "\x1b(B", "", "`a");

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

// Everything but a glyph goes out in the ordinary set, and an update ends
// in it: a colour, a move, an erase or the next program's output never
// land in the alternate set.
TEST_F(TerminalRendererTest, LeavesTheAlternateSetBeforeAnythingButItsGlyphs) {
  TerminalTraits traits;
  traits.utf8 = false;
  traits.acs = kXtermAcs;
  screen_.cursor_x = 1;
  screen_.cursor_y = 1;
  Start(traits);
  screen_.At(1, 1) = Cell{0xC4, 0x07};
  screen_.At(2, 1) = Cell{0xC4, 0x0E};   // the next one in yellow
  screen_.At(5, 1) = Cell{0xC4, 0x0E};   // after a gap
  EXPECT_EQ(MoveCursor(10, 3), "\x1b(0q\x1b(B\x1b[93m\x1b(0q\x1b(B\x1b[2C\x1b(0q\x1b(B\n\n\x1b[4C");

  // Through a run of erased blanks and onto the next row.
  for (int column = 1; column <= 80; ++column) screen_.At(column, 4) = Cell{' ', 0x17};
  screen_.At(80, 4) = Cell{0xB3, 0x17};
  screen_.At(1, 5) = Cell{0xB3, 0x17};
  EXPECT_EQ(Render(), "\r\n\x1b[37;44m\x1b[79X\x1b[79C\x1b(0x\x1b(B\r\n\x1b(0x\x1b(B\x1b[3;10H");

  // A move to the right may write the glyphs on the way again, and leaves
  // the set after them.
  traits.acs = kShiftedAcs;
  screen_ = ScreenModel{};
  for (int column = 1; column <= 5; ++column) screen_.At(column, 1).ch = 0xC4;
  Start(traits);
  EXPECT_EQ(MoveCursor(3, 1), "\x0eqq\x0f");
}

// Where the program leaves the terminal's cursor for the next program: at
// the start of a clean line below what it shows.
TEST_F(TerminalRendererTest, LeavesTheCursorOnACleanLineBelowWhatItShows) {
  struct Text {
    int column, row;
    const char* text;
    uint8_t attribute;
  };
  struct Case {
    const char* what;
    int columns, rows;
    uint8_t blank;   // the attribute of the cleared screen
    std::vector<Text> texts;
    int cursor_x, cursor_y;
    std::string sent;
  };
  const Case cases[] = {
      {"text down to row 19, the cursor on it",
       80,
       25,
       0x07,
       {{26, 3, "MENU", 0x07}, {26, 19, "==>", 0x07}},
       31,
       19,
       "\x1b[0m\x1b[20H\x1b[J"},
      {"the cursor below the text: its row",
       80,
       25,
       0x07,
       {{12, 13, "Thanks", 0x07}},
       1,
       15,
       "\x1b[0m\x1b[15H\x1b[J"},
      {"text on the last row: scrolled up a line",
       80,
       25,
       0x07,
       {{1, 25, "row 25", 0x07}},
       10,
       8,
       "\x1b[0m\x1b[25H\n\x1b[J"},
      {"on 24 rows, text on row 24",
       80,
       24,
       0x07,
       {{1, 24, "PRESS", 0x07}},
       1,
       23,
       "\x1b[0m\x1b[24H\n\x1b[J"},
      {"a blue screen: blue blanks are empty",
       80,
       25,
       0x1E,
       {{5, 3, "title", 0x1E}},
       1,
       1,
       "\x1b[0m\x1b[4H\x1b[J"},
      {"a bar of blanks in another colour shows",
       80,
       25,
       0x07,
       {{1, 5, "text", 0x07}, {1, 10, "    ", 0x70}},
       1,
       1,
       "\x1b[0m\x1b[11H\x1b[J"},
      {"a larger terminal: the row below the screen",
       100,
       30,
       0x07,
       {{1, 25, "row 25", 0x07}},
       1,
       1,
       "\x1b[0m\x1b[26H\x1b[J"},
      {"the notice on a small window",
       60,
       20,
       0x07,
       {{1, 25, "row 25", 0x07}},
       1,
       1,
       "\x1b[0m\x1b[2H\x1b[J"},
      {"the notice, a word a row, on three rows",
       10,
       3,
       0x07,
       {{1, 25, "row 25", 0x07}},
       1,
       1,
       "\x1b[0m\x1b[3H\n\x1b[J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_ = ScreenModel{};
    for (Cell& cell : screen_.cells) cell = Cell{' ', c.blank};
    screen_.MarkAllRows();
    for (const Text& t : c.texts) {
      for (int i = 0; t.text[i] != '\0'; ++i) {
        screen_.At(t.column + i, t.row) = Cell{static_cast<uint8_t>(t.text[i]), t.attribute};
      }
    }
    screen_.cursor_x = static_cast<uint8_t>(c.cursor_x);
    screen_.cursor_y = static_cast<uint8_t>(c.cursor_y);
    renderer_.emplace(TerminalTraits{});
    EXPECT_EQ(renderer_->ToCleanLine(), "") << "nothing drawn: nothing to leave";
    renderer_->Render(screen_, c.columns, c.rows);
    EXPECT_EQ(renderer_->ToCleanLine(), c.sent);
  }

  // At the end the last update goes on to the clean line from where it
  // left the cursor, relatively, and sends nothing twice.
  screen_ = ScreenModel{};
  for (int i = 0; i < 6; ++i) screen_.At(12 + i, 13).ch = static_cast<uint8_t>("Thanks"[i]);
  screen_.cursor_x = 1;
  screen_.cursor_y = 15;
  Start();
  screen_.At(12, 13).ch = 't';
  EXPECT_EQ(renderer_->RenderAndLeave(screen_, 80, 25), "\x1b[13;12Ht\x1b[0m\r\n\n\x1b[J");
  Start();
  EXPECT_EQ(renderer_->RenderAndLeave(screen_, 80, 25), "\x1b[0m\x1b[J");   // nothing changed
  renderer_.emplace(TerminalTraits{});
  EXPECT_EQ(renderer_->RenderAndLeave(ScreenModel{}, 80, 25).rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);

  // In the alternate set's terms too: an update cut short may have left it on.
  TerminalTraits ascii;
  ascii.utf8 = false;
  ascii.acs = kXtermAcs;
  Start(ascii);
  EXPECT_EQ(renderer_->ToCleanLine().rfind("\x1b(B\x1b[0m", 0), 0u);
}

TEST_F(TerminalRendererTest, AsksForALargerWindowAndComesBack) {
  for (Cell& cell : screen_.cells) cell.ch = '#';
  screen_.MarkAllRows();
  Start();
  const std::string small = Render(60, 20);
  EXPECT_NE(small.find("Please enlarge the window to 80x24."), std::string::npos);
  EXPECT_EQ(Render(60, 20), "");
  const std::string tiny = Render(10, 3);
  EXPECT_NE(tiny.find("enlarge"), std::string::npos);
  EXPECT_EQ(tiny.find("window"), std::string::npos);   // row 4: off a 3-row terminal
  const std::string back = Render(80, 24);
  EXPECT_GT(back.size(), 1900u);                        // everything drawn again
  EXPECT_EQ(back.find("\x1b[25"), std::string::npos);   // row 25 is not on a 24-row terminal
}

}   // namespace
