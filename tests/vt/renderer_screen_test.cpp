// What the renderer's updates make a terminal show, read back through a
// terminal emulator (libvterm): the cells, colours and cursor after the
// common updates, the clean line left for the next program, the notice on
// a small window; and, where the point is how few bytes an update takes,
// that it stays within the bytes of the shortest way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"
#include "tests/support/vterm_screen.h"
#include "tests/vt/alternate_charsets.h"
#include "vt/terminal_renderer.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;
using vterm_pc::Emulator;
using vterm_pc::ShowsExactly;

namespace {

// What a shell may have left on the terminal before the program draws.
constexpr std::string_view kShellLeftOvers = "\x1b[41;33mleft over\x1b[12;60Hby the shell\x1b[0m$ ";

class RendererScreenTest : public ::testing::Test {
 protected:
  // A first full draw, on a terminal that lacks what `traits` says it
  // lacks, over what the shell left there; its bytes.
  std::string Start(TerminalTraits traits = {}, int columns = 80, int rows = 25) {
    renderer_.emplace(traits);
    terminal_.emplace(columns, rows,
                      vterm_pc::TerminalLacks{!traits.erase_in_color, !traits.erase_runs});
    terminal_->Feed(kShellLeftOvers);
    columns_ = columns;
    rows_ = rows;
    return Update();
  }
  // The update for the model as it is, fed to the terminal; its bytes.
  std::string Update() {
    const std::string bytes = renderer_->Render(screen_, columns_, rows_);
    terminal_->Feed(bytes);
    return bytes;
  }
  std::string MoveCursor(int column, int row) {
    screen_.cursor_x = static_cast<uint8_t>(column);
    screen_.cursor_y = static_cast<uint8_t>(row);
    return Update();
  }
  // The terminal's window resized, and the update for it.
  std::string Resize(int columns, int rows) {
    terminal_->Resize(columns, rows);
    columns_ = columns;
    rows_ = rows;
    return Update();
  }
  void Write(int column, int row, std::string_view text, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i) {
      screen_.At(column + static_cast<int>(i), row) =
          Cell{static_cast<uint8_t>(text[i]), attribute};
    }
  }
  void Fill(Cell cell) {
    for (Cell& each : screen_.cells) each = cell;
    screen_.MarkAllRows();
  }
  bool Shown() const { return ShowsExactly(*terminal_, screen_, columns_, rows_); }

  ScreenModel screen_;
  std::optional<TerminalRenderer> renderer_;
  std::optional<Emulator> terminal_;
  int columns_ = 80;
  int rows_ = 25;
};

TEST_F(RendererScreenTest, SendsOnlyWhatChangedInTheFewestBytes) {
  screen_.cursor_x = 10;
  screen_.cursor_y = 5;
  Start();
  EXPECT_EQ(Update(), "");   // nothing changed

  struct Step {
    const char* what;
    int column, row;   // where `text` is typed
    const char* text;
    int cursor_column, cursor_row;
    size_t most;   // bytes: the shortest way's
  };
  constexpr Step kSteps[] = {
      {"a character typed into a field, in its text colour: the erase set only the background", 10,
       5, "a", 11, 5, 6},
      {"one right: the blank written again", 0, 0, "", 12, 5, 1},
      {"right along the row", 0, 0, "", 20, 5, 4},   // CSI 8 C
      {"left along the row", 0, 0, "", 18, 5, 4},    // CSI 2 D
      {"down the column", 0, 0, "", 18, 20, 5},      // CSI 15 B
      {"to the start of a row above", 0, 0, "", 1, 2, 4},
      {"a row down at its start: a line feed", 0, 0, "", 1, 3, 1},
      {"along the row", 0, 0, "", 5, 3, 4},
      {"to the start of the next row: CR LF", 0, 0, "", 1, 4, 2},
      {"overtyped from the right", 4, 4, "z", 4, 4, 5},   // three blanks, z, BS
      {"one step back", 0, 0, "", 3, 4, 1},
      {"far", 0, 0, "", 30, 25, 8},
      {"to a row's start far above", 0, 0, "", 1, 6, 4},
      {"two cells apart in one colour: the gap written again", 1, 6, "x y", 4, 6, 3},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (step.text[0] != '\0') Write(step.column, step.row, step.text);
    const std::string sent = MoveCursor(step.cursor_column, step.cursor_row);
    EXPECT_TRUE(Shown());
    EXPECT_LE(sent.size(), step.most);
  }
}

// Every way to the next cell is weighed, a line feed or CR LF and a move
// along the row among them.
TEST_F(RendererScreenTest, WeighsEveryWayToTheNextCell) {
  struct Case {
    int from_column, from_row, to_column, to_row;
    size_t most;   // bytes
    const char* way;
  };
  constexpr Case kCases[] = {
      {30, 8, 22, 9, 5, "down a row and back along it"},
      {6, 3, 5, 4, 2, "a line feed and a backspace"},
      {10, 5, 1, 7, 3, "CR and line feeds"},
      {10, 5, 12, 6, 3, "down, then the blanks written again"},
      {10, 20, 10, 3, 4, "up to a row, the column kept"},
      {10, 2, 10, 20, 5, "down by a count"},
      {20, 3, 5, 3, 4, "to a column"},
      {40, 3, 1, 3, 1, "CR"},
      {40, 3, 70, 20, 8, "to the cell"},
      {20, 3, 18, 3, 2, "two backspaces"},
      {20, 3, 17, 3, 3, "three backspaces"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from_column << "," << c.from_row << " to " << c.to_column
                                    << "," << c.to_row << ": " << c.way);
    screen_ = ScreenModel{};
    screen_.cursor_x = static_cast<uint8_t>(c.from_column);
    screen_.cursor_y = static_cast<uint8_t>(c.from_row);
    Start();
    EXPECT_LE(MoveCursor(c.to_column, c.to_row).size(), c.most);
    EXPECT_TRUE(Shown());
  }
}

// Blanks are erased in their colour where the terminal erases in colour and
// that is shorter; a terminal that erases in its own colours gets them
// written.
TEST_F(RendererScreenTest, ErasesBlankRunsAndClearedScreensInColour) {
  Fill(Cell{'#', 0x07});
  Start();
  Fill(Cell{' ', MakeAttribute(7, 1, false)});
  struct Step {
    const char* what;
    int from, to;   // columns of row 3 given `attribute`; 0: none
    uint8_t attribute;
    size_t most;   // bytes
  };
  constexpr Step kSteps[] = {
      {"the screen cleared in blue: erased", 0, 0, 0, 9},
      {"a row to its end in black: erased to its end", 1, 80, 0x07, 13},
      {"five blanks in blue: erased", 1, 5, 0x17, 14},
      {"four blanks in black: as short written", 1, 4, 0x07, 14},
      {"one blank in blue: written", 1, 1, 0x17, 11},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    for (int column = step.from; column >= 1 && column <= step.to; ++column) {
      screen_.At(column, 3).attribute = step.attribute;
    }
    EXPECT_LE(Update().size(), step.most);
    EXPECT_TRUE(Shown());
  }

  TerminalTraits no_erase;
  no_erase.erase_in_color = false;
  Start(no_erase);
  EXPECT_TRUE(Shown());
  for (int column = 1; column <= 80; ++column) screen_.At(column, 3).attribute = 0x27;
  EXPECT_LE(Update().size(), 90u);   // two line feeds, the colour, 80 blanks, home
  EXPECT_TRUE(Shown());
}

// A new screen over an old one: erasing everything and writing the new text
// beats blanking the old text cell by cell. After the terminal's contents
// are lost the same holds.
TEST_F(RendererScreenTest, DrawsANewScreenOnAnErasedTerminalWhereThatIsShorter) {
  for (int row = 1; row <= 20; ++row) Write(1, row, std::string(80, '#'));
  Start();
  Fill(Cell{' ', 0x07});
  Write(5, 10, "Hello");
  EXPECT_LE(Update().size(), 19u);   // erase, move, the text, home
  EXPECT_TRUE(Shown());

  terminal_->Feed(kShellLeftOvers);   // the contents lost: a stop, say
  renderer_->Invalidate();
  EXPECT_LE(Update().size(), 29u);   // the colours first
  EXPECT_TRUE(Shown());
}

// A colour goes out only for a cell that shows it: an erase sets the
// background alone, the first glyph its text colour, and the first change
// on a terminal handed over in its own colours needs no reset; one whose
// state was lost gets the reset again.
TEST_F(RendererScreenTest, SetsOnlyTheColoursTheCellsShow) {
  TerminalTraits indexed;
  indexed.colors = 256;
  const Cell blue{' ', MakeAttribute(7, 1, false)};
  Fill(blue);
  screen_.cursor_x = 1;
  screen_.cursor_y = 1;
  EXPECT_EQ(Start(indexed), "\x1b[48;5;19m\x1b[2J\x1b[H");
  EXPECT_TRUE(Shown());

  Write(5, 1, "A", MakeAttribute(14, 1, false));
  EXPECT_EQ(Update(), "\x1b[4C\x1b[38;5;227mA\r");
  EXPECT_TRUE(Shown());

  terminal_->Feed(kShellLeftOvers);
  renderer_->Invalidate();
  Fill(blue);
  EXPECT_EQ(Update(), "\x1b[0;48;5;19m\x1b[2J\x1b[H");
  EXPECT_TRUE(Shown());
}

// Between the set's enter and leave sequences there is nothing but its
// glyphs, and the bytes end outside the set.
void ExpectOnlyGlyphsInTheSet(std::string_view bytes, const AlternateCharset& acs) {
  bool in_set = false;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.substr(i).starts_with(acs.enter)) {
      in_set = true;
      i += acs.enter.size();
    } else if (bytes.substr(i).starts_with(acs.leave)) {
      in_set = false;
      i += acs.leave.size();
    } else {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      EXPECT_TRUE(!in_set || (byte < 128 && acs.glyphs[byte] != 0))
          << "byte " << int{byte} << " at " << i << " in the alternate set";
      ++i;
    }
  }
  EXPECT_FALSE(in_set) << "the bytes end in the alternate set";
}

// Everything but a glyph goes out in the ordinary set, and an update ends
// in it: a colour, a move, an erase or the next program's output never
// land in the alternate set.
TEST_F(RendererScreenTest, LeavesTheAlternateSetBeforeAnythingButItsGlyphs) {
  const AlternateCharset& xterm = alternate_charsets::kXtermAcs;
  const AlternateCharset& shifted = alternate_charsets::kShiftedAcs;
  TerminalTraits traits;
  traits.utf8 = false;
  traits.acs = xterm;
  screen_.cursor_x = 1;
  screen_.cursor_y = 1;
  Start(traits);
  screen_.At(1, 1) = Cell{0xC4, 0x07};
  screen_.At(2, 1) = Cell{0xC4, 0x0E};   // the next one in yellow
  screen_.At(5, 1) = Cell{0xC4, 0x0E};   // after a gap
  std::string sent = MoveCursor(10, 3);
  ExpectOnlyGlyphsInTheSet(sent, xterm);
  EXPECT_TRUE(Shown());
  EXPECT_LE(sent.size(), 39u);   // light grey first: the erase set only the background

  // Through a run of erased blanks and onto the next row.
  for (int column = 1; column <= 80; ++column) screen_.At(column, 4) = Cell{' ', 0x17};
  screen_.At(80, 4) = Cell{0xB3, 0x17};
  screen_.At(1, 5) = Cell{0xB3, 0x17};
  sent = Update();
  ExpectOnlyGlyphsInTheSet(sent, xterm);
  EXPECT_TRUE(Shown());
  EXPECT_LE(sent.size(), 43u);

  // A move to the right may write the glyphs on the way again, and leaves
  // the set after them.
  traits.acs = shifted;
  screen_ = ScreenModel{};
  for (int column = 1; column <= 5; ++column) screen_.At(column, 1).ch = 0xC4;
  Start(traits);
  sent = MoveCursor(3, 1);
  ExpectOnlyGlyphsInTheSet(sent, shifted);
  EXPECT_TRUE(Shown());
  EXPECT_LE(sent.size(), 4u);
}

// The rows a model shows as text, for the rows above a clean line.
std::vector<std::string> RowsOf(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const uint8_t ch = screen.At(column, row).ch;
      text.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    rows.push_back(text);
  }
  return rows;
}

// After `leaving`: the cursor at the start of `row`, that row and every one
// below it empty in the terminal's own colours, the rows above as `before`
// holds them (after a scroll by a line where `scrolled`), and what comes
// next written in the terminal's own colours.
void ExpectCleanLine(Emulator& terminal, const std::vector<std::string>& before,
                     std::string_view leaving, int row, bool scrolled) {
  terminal.Feed(leaving);
  EXPECT_EQ(terminal.CursorColumn(), 1);
  EXPECT_EQ(terminal.CursorRow(), row);
  for (int r = 1; r < row; ++r) {
    EXPECT_EQ(terminal.RowText(r), before[static_cast<size_t>(r - 1 + (scrolled ? 1 : 0))])
        << "row " << r;
  }
  for (int r = row; r <= terminal.RowCount(); ++r) {
    bool empty = true;
    for (int column = 1; column <= terminal.Columns(); ++column) {
      empty = empty && terminal.CharAt(column, r) == U' ' && terminal.InOwnColours(column, r);
    }
    EXPECT_TRUE(empty) << "row " << r << " holds \"" << terminal.RowText(r) << "\"";
  }
  terminal.Feed("X");
  EXPECT_EQ(terminal.CharAt(1, row), U'X');
  EXPECT_TRUE(terminal.InOwnColours(1, row))
      << "the next program's output in the program's colours";
}

// The bytes of the way to the clean line: the colours, an absolute move, a
// line feed where that scrolls, the erase.
constexpr size_t kMostCleanLineBytes = 14;

// Where the program leaves the terminal's cursor for the next program: at
// the start of a clean line below what it shows.
TEST_F(RendererScreenTest, LeavesTheCursorOnACleanLineBelowWhatItShows) {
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
    int clean_row;   // on the terminal, after the scroll if any
    bool scrolled;
  };
  const Case cases[] = {
      {"text down to row 19, the cursor on it",
       80,
       25,
       0x07,
       {{26, 3, "MENU", 0x07}, {26, 19, "==>", 0x07}},
       31,
       19,
       20,
       false},
      {"the cursor below the text: its row",
       80,
       25,
       0x07,
       {{12, 13, "Thanks", 0x07}},
       1,
       15,
       15,
       false},
      {"text on the last row: scrolled up a line",
       80,
       25,
       0x07,
       {{1, 25, "row 25", 0x07}},
       10,
       8,
       25,
       true},
      {"on 24 rows, text on row 24", 80, 24, 0x07, {{1, 24, "PRESS", 0x07}}, 1, 23, 24, true},
      {"a blue screen: blue blanks are empty",
       80,
       25,
       0x1E,
       {{5, 3, "title", 0x1E}},
       1,
       1,
       4,
       false},
      {"a bar of blanks in another colour shows",
       80,
       25,
       0x07,
       {{1, 5, "text", 0x07}, {1, 10, "    ", 0x70}},
       1,
       1,
       11,
       false},
      {"a larger terminal: the row below the screen",
       100,
       30,
       0x07,
       {{1, 25, "row 25", 0x07}},
       1,
       1,
       26,
       false},
      {"the notice on a small window", 60, 20, 0x07, {{1, 25, "row 25", 0x07}}, 1, 1, 2, false},
      {"the notice, a word a row, on three rows",
       10,
       3,
       0x07,
       {{1, 25, "row 25", 0x07}},
       1,
       1,
       3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_ = ScreenModel{};
    Fill(Cell{' ', c.blank});
    for (const Text& t : c.texts) Write(t.column, t.row, t.text, t.attribute);
    screen_.cursor_x = static_cast<uint8_t>(c.cursor_x);
    screen_.cursor_y = static_cast<uint8_t>(c.cursor_y);
    renderer_.emplace(TerminalTraits{});
    EXPECT_EQ(renderer_->ToCleanLine(), "") << "nothing drawn: nothing to leave";
    Emulator terminal(c.columns, c.rows);
    terminal.Feed(renderer_->Render(screen_, c.columns, c.rows));
    const std::string leaving = renderer_->ToCleanLine();
    EXPECT_LE(leaving.size(), kMostCleanLineBytes);
    ExpectCleanLine(terminal, terminal.Rows(), leaving, c.clean_row, c.scrolled);
  }

  // At the end the last update goes on to the clean line from where it
  // left the cursor, relatively, and sends nothing twice.
  screen_ = ScreenModel{};
  Write(12, 13, "Thanks");
  screen_.cursor_x = 1;
  screen_.cursor_y = 15;
  Start();
  screen_.At(12, 13).ch = 't';
  std::string last = renderer_->RenderAndLeave(screen_, 80, 25);
  EXPECT_LE(last.size(), 19u);   // the cell, the colours, CR and line feeds, the erase
  ExpectCleanLine(*terminal_, RowsOf(screen_), last, 15, false);
  Start();
  last = renderer_->RenderAndLeave(screen_, 80, 25);
  EXPECT_LE(last.size(), 7u) << "nothing changed: the colours and the erase";
  ExpectCleanLine(*terminal_, RowsOf(screen_), last, 15, false);
  // Text on the last row: the clean line is below it, past the bottom.
  Start();
  Write(1, 25, "row 25");
  last = renderer_->RenderAndLeave(screen_, 80, 25);
  ExpectCleanLine(*terminal_, RowsOf(screen_), last, 25, true);

  // Never drawn before: the last update is the whole screen.
  screen_ = ScreenModel{};
  Write(1, 3, "Goodbye");
  renderer_.emplace(TerminalTraits{});
  terminal_.emplace(80, 25);
  terminal_->Feed(kShellLeftOvers);
  ExpectCleanLine(*terminal_, RowsOf(screen_), renderer_->RenderAndLeave(screen_, 80, 25), 4,
                  false);

  // An update cut short may have left the alternate set on.
  TerminalTraits ascii;
  ascii.utf8 = false;
  ascii.acs = alternate_charsets::kXtermAcs;
  screen_ = ScreenModel{};
  Start(ascii);
  terminal_->Feed(ascii.acs.enter);
  terminal_->Feed(renderer_->ToCleanLine());
  const int row = terminal_->CursorRow();
  terminal_->Feed("q");
  EXPECT_EQ(terminal_->CharAt(1, row), U'q') << "the next program's output in the ordinary set";
}

TEST_F(RendererScreenTest, AsksForALargerWindowAndComesBack) {
  Fill(Cell{'#', 0x07});
  Write(1, 25, std::string(80, '@'));   // row 25, which a 24-row terminal has not
  Start();
  auto shows = [this](std::string_view text) {
    for (const std::string& row : terminal_->Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  Resize(60, 20);
  EXPECT_TRUE(shows("Please enlarge the window to 80x24.")) << "on one row of 60 columns";
  EXPECT_FALSE(shows("#"));
  EXPECT_EQ(Update(), "") << "the notice stays";

  Resize(10, 3);
  EXPECT_TRUE(shows("enlarge")) << "a word a row";
  EXPECT_FALSE(shows("#"));

  Resize(80, 24);
  EXPECT_TRUE(Shown()) << "everything drawn again, row 25 left out";
  EXPECT_FALSE(shows("@"));
}

}   // namespace
