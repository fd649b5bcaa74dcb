// What the console's window shows: the grid at its top left with the border
// colour round it, or the notice in a window too small, and where the
// program's end leaves the cursor; then only what changed.
#include "windows/window_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarnelbrook::detail {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so these overloads stand outside the one below. They make a failed comparison show
// readable positions and runs.
void PrintTo(const BufferPosition& p, std::ostream* out) {
  *out << "(" << p.column << "," << p.row << ")";
}
void PrintTo(const BlankRun& b, std::ostream* out) {
  *out << "blank " << b.count << " at (" << b.from.column << "," << b.from.row << ") in "
       << b.attributes;
}
void PrintTo(const LeavingPosition& l, std::ostream* out) {
  *out << "(" << l.position.column << "," << l.position.row << ")"
       << (l.then_new_line ? " then a new line" : "");
}
void PrintTo(const GridWrite& g, std::ostream* out) {
  *out << "rows " << g.rows.first << "+" << g.rows.count << " at (" << g.at.column << ","
       << g.at.row << ")";
}
void PrintTo(const TextRun& t, std::ostream* out) {
  *out << "\"" << t.text << "\" at (" << t.from.column << "," << t.from.row << ")";
}

namespace {

constexpr uint8_t kBorder = 2;                 // green
// The border colour moved into the background bits: 2 << 4 is 0x20.
constexpr uint16_t kBorderAttributes = 0x20;   // as the console's background
constexpr uint16_t kGrey = 0x07;

// `count` rows of blanks from the window's row `first`, `width` cells from
// `column` each.
std::vector<BlankRun> Blanks(const ConsoleWindow& window, int first, int count, int column,
                             int width, uint16_t attributes) {
  std::vector<BlankRun> blanks;
  for (int row = first; row < first + count; ++row) {
    // Expected runs are in buffer coordinates, so the window's origin is added: row 0, column 80
    // of a window at {0, 40} becomes column 80, row 40.
    blanks.push_back({{window.origin.column + column, window.origin.row + row}, width, attributes});
  }
  return blanks;
}

// Joins in order, and the vectors are compared in order too, so the runs beside the grid have to
// come before those below it.
std::vector<BlankRun> operator+(std::vector<BlankRun> a, const std::vector<BlankRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The cursor counts from 1: 31, 19 is column 30, row 18 of a window at the buffer's origin. The
// marked cell at 1, 1 lets the tests recognise the first converted cell.
ScreenModel Screen() {
  ScreenModel screen;
  screen.border_color = kBorder;
  screen.cursor_x = 31;
  screen.cursor_y = 19;
  screen.At(1, 1) = Cell{'Q', 0x1E};
  return screen;
}

TEST(WindowLayoutTest, AWindowShowsTheGridWithTheBorderOrTheNotice) {
  // The fields are the origin as column and row, the width, the height and the number of rows in
  // the buffer. The window at the end covers rows 275 to 299, the last of 300.
  const ConsoleWindow exact{{0, 0}, 80, 25, 25}, larger{{0, 0}, 84, 27, 300},
      scrolled{{5, 100}, 80, 25, 300}, at_the_end{{0, 275}, 80, 25, 300},
      wider{{0, 40}, 100, 25, 300};
  const ConsoleWindow small{{0, 0}, 60, 20, 20}, one_row_short{{0, 0}, 80, 24, 300},
      one_column_short{{0, 0}, 79, 25, 300}, narrow{{0, 50}, 20, 10, 300}, tiny{{0, 0}, 7, 3, 3};
  const std::vector<std::string> kSentence = {"Please enlarge the window to 80x25."};
  // The sentence is 35 characters long, so it fits 60 columns but not 20, where it is split into
  // words. The longest word, seven characters, just fills the tiny window's width.
  const std::vector<std::string> kWords = {"Please", "enlarge", "the", "window", "to", "80x25."};
  struct Case {
    const char* what;
    ConsoleWindow window;
    bool grid;
    std::vector<BlankRun> blanks;
    std::vector<std::string> notice;
    // With the grid shown this is the origin plus the model's cursor less one: {5, 100} and 31, 19
    // give {35, 118}. With the notice it is the row after the text, or the window's last row when
    // the text fills it.
    BufferPosition cursor;
    // The row below the grid if the buffer has one: 100 + 25 gives 125. At the buffer's end 275 +
    // 25 would be row 300, past the last, so the position is row 299 and a new line has to scroll.
    // The notice leaves from its cursor row, with a new line only in the tiny window, whose text
    // fills the buffer.
    LeavingPosition leaving;
  };
  const Case kCases[] = {
      {"80x25, the buffer no larger: the end scrolls",
       exact,
       true,
       {},
       {},
       {30, 18},
       {{0, 24}, true}},
      {"84x27: the border beside and below",
       larger,
       true,
       Blanks(larger, 0, 25, 80, 4, kBorderAttributes) +
           Blanks(larger, 25, 2, 0, 84, kBorderAttributes),
       {},
       {30, 18},
       {{0, 25}, false}},
      {"100x25 lower in the buffer: the border beside only",
       wider,
       true,
       Blanks(wider, 0, 25, 80, 20, kBorderAttributes),
       {},
       {30, 58},
       {{0, 65}, false}},
      {"the window scrolled across and down", scrolled, true, {}, {}, {35, 118}, {{0, 125}, false}},
      {"the window at the buffer's end", at_the_end, true, {}, {}, {30, 293}, {{0, 299}, true}},
      {"60x20",
       small,
       false,
       Blanks(small, 0, 20, 0, 60, kGrey),
       kSentence,
       {0, 1},
       {{0, 1}, false}},
      {"a row short",
       one_row_short,
       false,
       Blanks(one_row_short, 0, 24, 0, 80, kGrey),
       kSentence,
       {0, 1},
       {{0, 1}, false}},
      {"a column short",
       one_column_short,
       false,
       Blanks(one_column_short, 0, 25, 0, 79, kGrey),
       kSentence,
       {0, 1},
       {{0, 1}, false}},
      {"20x10 lower in the buffer: a word a line",
       narrow,
       false,
       Blanks(narrow, 0, 10, 0, 20, kGrey),
       kWords,
       {0, 56},
       {{0, 56}, false}},
      {"7x3: as many words as rows, the cursor on the last",
       tiny,
       false,
       Blanks(tiny, 0, 3, 0, 7, kGrey),
       {"Please", "enlarge", "the"},
       {0, 2},
       {{0, 2}, true}},
  };
  const ScreenModel screen = Screen();
  for (const Case& c : kCases) {
    WindowLayout layout;
    const WindowUpdate update = layout.Update(screen, c.window);
    std::vector<GridWrite> grid;
    if (c.grid) grid.push_back({{0, 25}, c.window.origin});
    std::vector<TextRun> texts;
    for (int row = 0; row < static_cast<int>(c.notice.size()); ++row) {
      texts.push_back({{c.window.origin.column, c.window.origin.row + row}, c.notice[row]});
    }
    EXPECT_EQ(update.grid, grid) << c.what;
    EXPECT_EQ(update.blanks, c.blanks) << c.what;
    EXPECT_EQ(update.texts, texts) << c.what;
    EXPECT_EQ(update.cursor, c.cursor) << c.what;
    EXPECT_EQ(update.leaving, c.leaving) << c.what;
    EXPECT_TRUE(layout.UpToDateFor(c.window)) << c.what;
    if (c.grid) {
      EXPECT_EQ(layout.Cells()[0], (ConsoleCell{u'Q', 0x1E})) << c.what;
    }
  }
}

// After the first update only what changed is written; a window of another
// size or place, or one whose contents were lost, gets all of it again.
TEST(WindowLayoutTest, LaterUpdatesWriteWhatChanged) {
  const ConsoleWindow large{{0, 0}, 84, 27, 300}, small{{0, 0}, 60, 20, 300};
  const std::vector<BlankRun> border = Blanks(large, 0, 25, 80, 4, kBorderAttributes) +
                                       Blanks(large, 25, 2, 0, 84, kBorderAttributes);
  const std::vector<GridWrite> whole_grid = {{{0, 25}, {0, 0}}};
  ScreenModel screen = Screen();
  WindowLayout layout;
  EXPECT_EQ(layout.Update(screen, large).grid, whole_grid);

  WindowUpdate update = layout.Update(screen, large);
  EXPECT_TRUE(update.grid.empty());
  EXPECT_TRUE(update.blanks.empty());
  EXPECT_EQ(update.cursor, (BufferPosition{30, 18}));   // the cursor is always placed
  EXPECT_EQ(update.leaving, (LeavingPosition{{0, 25}, false}));

  screen.At(80, 5) = Cell{'z', 0x4F};
  screen.cursor_x = 2;
  screen.cursor_y = 3;
  update = layout.Update(screen, large);
  // Column 80 of row 5 is the last cell of buffer row 4, index 4 * 80 + 79 = 399; its whole row is
  // written, not the cell alone.
  EXPECT_EQ(update.grid, (std::vector<GridWrite>{{{4, 1}, {0, 4}}}));
  EXPECT_EQ(layout.Cells()[4 * 80 + 79], (ConsoleCell{u'z', 0x4F}));
  EXPECT_TRUE(update.blanks.empty());
  EXPECT_EQ(update.cursor, (BufferPosition{1, 2}));

  screen.border_color = 0x1C;   // only its low four bits are a colour
  update = layout.Update(screen, large);
  EXPECT_TRUE(update.grid.empty());
  // 0x1C & 0x0F is 0x0C, which as a background is 0xC0. A new border colour repaints the blanks
  // and leaves the grid alone.
  EXPECT_EQ(update.blanks, Blanks(large, 0, 25, 80, 4, 0xC0) + Blanks(large, 25, 2, 0, 84, 0xC0));

  // Moved down the buffer: everything again, there.
  const ConsoleWindow moved{{0, 3}, 84, 27, 300};
  EXPECT_FALSE(layout.UpToDateFor(moved));
  update = layout.Update(screen, moved);
  EXPECT_EQ(update.grid, (std::vector<GridWrite>{{{0, 25}, {0, 3}}}));
  // Only the number of runs is compared, 25 + 2 = 27, because `border` holds the old place and
  // colour.
  EXPECT_EQ(update.blanks.size(), border.size());

  // The notice once, whatever the program changes meanwhile.
  EXPECT_EQ(layout.Update(screen, small).texts.size(), 1u);
  // This change is made while the grid is hidden; it must still be there when the grid comes back,
  // as the check for 'r' below shows.
  screen.At(1, 1) = Cell{'r', 7};
  update = layout.Update(screen, small);
  EXPECT_TRUE(update.grid.empty());
  EXPECT_TRUE(update.blanks.empty());
  EXPECT_TRUE(update.texts.empty());
  EXPECT_FALSE(update.cursor.has_value());
  EXPECT_FALSE(update.leaving.has_value());

  // Large enough again: the grid as it is now, and the border.
  screen.border_color = kBorder;
  update = layout.Update(screen, large);
  EXPECT_EQ(update.grid, whole_grid);
  EXPECT_EQ(layout.Cells()[0], (ConsoleCell{u'r', 7}));
  EXPECT_EQ(update.blanks, border);

  // Contents lost: all of it again in the same window.
  layout.Invalidate();
  // The window is the same, so only the lost contents can make this false; the next update makes
  // it true again.
  EXPECT_FALSE(layout.UpToDateFor(large));
  update = layout.Update(screen, large);
  EXPECT_EQ(update.grid, whole_grid);
  EXPECT_EQ(update.blanks, border);
  EXPECT_TRUE(layout.UpToDateFor(large));
}

}   // namespace
}   // namespace quarnelbrook::detail
