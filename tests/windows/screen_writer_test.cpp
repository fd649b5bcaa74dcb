/*
 * Checks how a screen cell becomes a console cell and which rows a writer reports for rewriting.
 * The first two tests convert one cell at a time with ConsoleCellOf, for attributes and then for
 * characters. The last keeps one model, one writer and one cell buffer through a series of
 * updates, so each expectation depends on the calls before it.
 */
#include "windows/screen_writer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quarnelbrook::detail;
using namespace quarnelbrook::detail::console_attribute;

namespace {

TEST(ScreenWriterTest, PcAttributesAreTheConsolesWithoutBlink) {
  struct Case {
    uint8_t attribute;
    int console;
  };
  const Case kCases[] = {
      {0x07, kForegroundRed | kForegroundGreen | kForegroundBlue},   // light grey on black
      {0x01, kForegroundBlue},
      {0x04, kForegroundRed},
      {0x0E, kForegroundRed | kForegroundGreen | kForegroundIntensity},   // yellow
      {0x60, kBackgroundRed | kBackgroundGreen},                          // brown background
      {0x1F, kBackgroundBlue | kForegroundRed | kForegroundGreen | kForegroundBlue |
                 kForegroundIntensity},
      {0x9E,
       kBackgroundBlue | kForegroundRed | kForegroundGreen | kForegroundIntensity},   // blinking
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ConsoleCellOf(Cell{'x', c.attribute}).attributes, c.console)
        << "attribute " << int(c.attribute);
  }
  // No attribute ever turns on the console's bright background or its
  // line-drawing flags.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const int console = ConsoleCellOf(Cell{'x', static_cast<uint8_t>(attribute)}).attributes;
    // The mask keeps bit 7 and everything above it, so one stray high flag fails: 0x9E has to come
    // out as 0x1E.
    EXPECT_EQ(console & ~0x7F, 0) << attribute;
  }
}

TEST(ScreenWriterTest, GlyphsAreTheirUnicodeCharacters) {
  const std::pair<uint8_t, char16_t> kGlyphs[] = {
      {'A', u'A'},       {0, u' '},         {1, u'\u263A'},    {0x82, u'\u00E9'}, {0xB3, u'\u2502'},
      {0xC9, u'\u2554'}, {0xDB, u'\u2588'}, {0xFE, u'\u25A0'}, {0xFF, u'\u00A0'},
  };
  for (auto [code, ch] : kGlyphs) {
    EXPECT_EQ(int(ConsoleCellOf(Cell{code, 7}).character), int(ch)) << "code " << int(code);
  }
}

TEST(ScreenWriterTest, WritesOnlyTheRowsThatChanged) {
  ScreenModel screen;
  ScreenWriter writer;
  ConsoleCells cells{};
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{0, 25}}));   // nothing known yet
  EXPECT_TRUE(writer.Update(screen, cells).empty());

  // At takes column and row from 1, while RowRun counts rows from 0: rows 4 and 5 join into {3,
  // 2}, and row 11 stays apart as {10, 1}.
  screen.At(80, 4) = Cell{'a', 0x1E};
  screen.At(1, 5) = Cell{'b', 7};
  screen.At(40, 11) = Cell{'c', 7};
  screen.cursor_x = 9;   // the cursor is no row's content
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{3, 2}, {10, 1}}));
  EXPECT_EQ(cells[3 * 80 + 79], (ConsoleCell{u'a', 0x1E}));
  EXPECT_EQ(cells[10 * 80 + 39], (ConsoleCell{u'c', 7}));

  // The bottom right cell alone: rows reported by the previous update must not come back.
  screen.At(80, 25) = Cell{'z', 7};
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{24, 1}}));

  // A changed window: everything again.
  writer.Invalidate();
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{0, 25}}));
}

}   // namespace
