/*
 * Checks how the PC screen model becomes Windows console cells and which rows have to be written.
 * ConsoleCellOf turns one character code and attribute into a console cell. ScreenWriter's Update
 * fills the cells of a whole screen and returns the runs of rows that changed since its previous
 * call. The writer keeps state between calls, so the steps of the last test depend on their order.
 */
#include "windows/screen_writer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quarnelbrook::detail;

namespace {

TEST(ScreenWriterTest, PcAttributesAreTheConsolesWithoutBlink) {
  struct Case {
    uint8_t attribute;
    WORD console;
  };
  const Case kCases[] = {
      {0x07, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},   // light grey on black
      {0x01, FOREGROUND_BLUE},
      {0x04, FOREGROUND_RED},
      {0x0E, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY},   // yellow
      {0x60, BACKGROUND_RED | BACKGROUND_GREEN},                          // brown background
      {0x1F, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE |
                 FOREGROUND_INTENSITY},
      {0x9E,
       BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY},   // blinking
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ConsoleCellOf(Cell{'x', c.attribute}).Attributes, c.console)
        << "attribute " << int(c.attribute);
  }
  // No attribute ever turns on the console's bright background or its
  // line-drawing flags.
  for (int attribute = 0; attribute < 256; ++attribute) {
    // Bit 7 is blink on the PC but bright background in a console, so it is dropped: 0x9E comes
    // out as 0x1E.
    const WORD console = ConsoleCellOf(Cell{'x', static_cast<uint8_t>(attribute)}).Attributes;
    EXPECT_EQ(console & ~0x7F, 0) << attribute;
  }
}

TEST(ScreenWriterTest, GlyphsAreTheirUnicodeCharacters) {
  const std::pair<uint8_t, WCHAR> kGlyphs[] = {
      {'A', L'A'},       {0, L' '},         {1, L'\u263A'},    {0x82, L'\u00E9'}, {0xB3, L'\u2502'},
      {0xC9, L'\u2554'}, {0xDB, L'\u2588'}, {0xFE, L'\u25A0'}, {0xFF, L'\u00A0'},
  };
  for (auto [code, ch] : kGlyphs) {
    EXPECT_EQ(ConsoleCellOf(Cell{code, 7}).Char.UnicodeChar, ch) << "code " << int(code);
  }
}

TEST(ScreenWriterTest, WritesOnlyTheRowsThatChanged) {
  ScreenModel screen;
  ScreenWriter writer;
  ConsoleCells cells{};
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{0, 25}}));   // nothing known yet
  EXPECT_TRUE(writer.Update(screen, cells).empty());

  screen.At(80, 4) = Cell{'a', 0x1E};
  screen.At(1, 5) = Cell{'b', 7};
  screen.At(40, 11) = Cell{'c', 7};
  screen.cursor_x = 9;   // the cursor is no row's content
  // A run is a first row counted from 0 and a number of rows, while At counts columns and rows
  // from 1. Rows 4 and 5 are neighbours and join into {3, 2}; row 11 stands alone as {10, 1}.
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{3, 2}, {10, 1}}));
  EXPECT_EQ(cells[3 * 80 + 79].Char.UnicodeChar, L'a');
  EXPECT_EQ(cells[3 * 80 + 79].Attributes, 0x1E);
  EXPECT_EQ(cells[10 * 80 + 39].Char.UnicodeChar, L'c');

  // The last cell of the screen: a run that reaches the bottom row must be reported too.
  screen.At(80, 25) = Cell{'z', 7};
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{24, 1}}));

  // A changed window: everything again.
  writer.Invalidate();
  EXPECT_EQ(writer.Update(screen, cells), (std::vector<RowRun>{{0, 25}}));
}

}   // namespace
