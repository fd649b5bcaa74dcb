// The screen model's rules: where output lands, how the cursor moves, and
// which colours the cells take.
#include <string>

#include "tests/support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

class ScreenModelTest : public ConsoleTest {};

struct WriteCase {
  const char* name;
  uint8_t x, y;           // where the cursor starts
  const char* text;       // written with WriteText
  uint8_t end_x, end_y;   // where the cursor ends
  int check_x, check_y;   // a cell that must hold `check`
  char check;
};

// The two cases at the right edge fix when a row wraps. From column 79, "abc" puts b in column 80
// and c in column 1 of the next row. From column 78, c itself lands in column 80 and the cursor is
// at once in column 1 of row 4, without waiting for another character. In the first backspace case
// the X overwrites the a in column 5, and the b in column 6 must still be there.
constexpr WriteCase kWriteCases[] = {
    {"plain", 1, 1, "abc", 4, 1, 3, 1, 'c'},
    {"wraps after column 80", 79, 3, "abc", 2, 4, 1, 4, 'c'},
    {"fills the last column", 78, 3, "abc", 1, 4, 80, 3, 'c'},
    {"backspace moves left without erasing", 5, 2, "ab\b\bX", 6, 2, 6, 2, 'b'},
    {"backspace stops at column 1", 1, 2, "\b\bQ", 2, 2, 1, 2, 'Q'},
    {"carriage return goes to column 1", 10, 2, "ab\rZ", 2, 2, 1, 2, 'Z'},
    {"line feed goes down in the same column", 10, 2, "a\nb", 12, 3, 11, 3, 'b'},
    {"the bell writes nothing", 5, 5, "\a", 5, 5, 5, 5, ' '},
};

TEST_F(ScreenModelTest, WriteTextPlacesCharactersAndMovesTheCursor) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    // Each case needs a blank screen: the bell case expects an untouched blank at 5, 5, and text
    // or colours left by an earlier case could hide a wrong write.
    ResetScreenModel();
    InitConsole();
    GotoXY(c.x, c.y);
    WriteText(c.text);
    EXPECT_EQ(WhereX(), c.end_x);
    EXPECT_EQ(WhereY(), c.end_y);
    EXPECT_EQ(static_cast<char>(CellAt(c.check_x, c.check_y).ch), c.check);
  }
}

TEST_F(ScreenModelTest, BellIsRecordedInOrder) {
  // The bells take no cell, so b lands in column 2 and column 3 stays blank.
  WriteText("a\ab\a");
  EXPECT_EQ(Bells(), 2);
  EXPECT_EQ(TextAt(1, 1, 3), "ab ");
}

TEST_F(ScreenModelTest, WritingTheLastCellScrollsAndBlanksTheNewRowInTheCurrentColours) {
  GotoXY(1, 1);
  WriteText("top");
  GotoXY(1, 2);
  WriteText("second");
  SetTextColor(14);
  SetTextBackground(1);
  // The x fills the last cell and scrolls the screen at once, which carries it up to row 24; the y
  // then opens the new row 25. One scroll has taken place, so the text of row 2 is now in row 1.
  GotoXY(80, 25);
  WriteText("xy");
  EXPECT_EQ(RowTrimmed(1), "second");   // the old top row is gone
  EXPECT_EQ(static_cast<char>(CellAt(80, 24).ch), 'x');
  EXPECT_EQ(static_cast<char>(CellAt(1, 25).ch), 'y');
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 25);
  // Column 1 holds the y, so the blanks are checked from column 2. They must carry yellow on blue,
  // the colours set just before the scroll.
  for (int column = 2; column <= 80; ++column) {
    ASSERT_EQ(CellAt(column, 25), (Cell{' ', MakeAttribute(14, 1, false)})) << column;
  }
}

TEST_F(ScreenModelTest, LineFeedOnTheBottomRowScrolls) {
  // Text in row 2 that turns up in row 1 shows that the screen moved by exactly one row.
  GotoXY(1, 2);
  WriteText("keep");
  GotoXY(3, 25);
  WriteLine();
  EXPECT_EQ(RowTrimmed(1), "keep");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(ScreenModelTest, GotoXYOffTheScreenLeavesTheCursor) {
  // Columns run from 1 to 80 and rows from 1 to 25. Where only one half is off the screen, the
  // good half must not be taken either: after 81, 5 the row is still 9, not 5.
  constexpr uint8_t kOff[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}, {0, 0}};
  GotoXY(7, 9);
  for (const auto& position : kOff) {
    GotoXY(position[0], position[1]);
    EXPECT_EQ(WhereX(), 7) << int(position[0]) << "," << int(position[1]);
    EXPECT_EQ(WhereY(), 9) << int(position[0]) << "," << int(position[1]);
  }
  // The last cell is a valid place for the cursor, and going there does not scroll; only writing
  // in it does.
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(ScreenModelTest, TextColourAboveFifteenBlinksAndBackgroundIsTakenModuloEight) {
  struct Case {
    uint8_t text_color, background;
    uint8_t fg, bg;
    bool blink;
  };
  // The low four bits of the text colour give the colour, and a value above 15 adds blinking: 31
  // is 15 blinking, 16 and 128 are 0 blinking. Of the background only the low three bits count, so
  // 9 gives 1 and 255 gives 7, and it never sets the blinking.
  constexpr Case kCases[] = {
      {7, 0, 7, 0, false},   {15, 7, 15, 7, false}, {16, 0, 0, 0, true},  {31, 1, 15, 1, true},
      {255, 9, 15, 1, true}, {0, 255, 0, 7, false}, {128, 8, 0, 0, true},
  };
  for (const Case& c : kCases) {
    SetTextColor(c.text_color);
    SetTextBackground(c.background);
    GotoXY(1, 1);
    WriteChar('#');
    const uint8_t attribute = CellAt(1, 1).attribute;
    EXPECT_EQ(TextColorOf(attribute), c.fg) << int(c.text_color);
    EXPECT_EQ(BackgroundOf(attribute), c.bg) << int(c.background);
    EXPECT_EQ(BlinkOf(attribute), c.blink) << int(c.text_color);
  }
  // 20 is colour 4 with blinking, so the later change to plain 4 differs from it in the blinking
  // alone.
  SetTextColor(20);
  SetTextBackground(3);   // the background keeps the blinking
  EXPECT_TRUE(BlinkOf(Screen().attribute));
  SetTextColor(4);   // a colour of 15 or less ends it
  EXPECT_FALSE(BlinkOf(Screen().attribute));
}

TEST_F(ScreenModelTest, WritesAreRightAlignedInTheirWidthAndNeverCut) {
  struct Case {
    const char* name;
    void (*write)();
    const char* shown;
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in the
  // table.
  const Case kCases[] = {
      {"text", [] { WriteText("ab", 5); }, "   ab"},
      {"text wider than its width", [] { WriteText("abcdef", 3); }, "abcdef"},
      {"char", [] { WriteChar('z', 3); }, "  z"},
      {"int", [] { WriteInt(-5, 4); }, "  -5"},
      {"int wider than its width", [] { WriteInt(-100, 2); }, "-100"},
      {"real", [] { WriteReal(2.5, 8, 3); }, "   2.500"},
  };
  for (const Case& c : kCases) {
    GotoXY(1, 10);
    // All cases write on the same row, so it is cleared first: "  z" over the "abcdef" before it
    // would otherwise read "  zdef".
    ClearEol();
    c.write();
    EXPECT_EQ(RowTrimmed(10), c.shown) << c.name;
    EXPECT_EQ(WhereX(), 1 + std::string(c.shown).size()) << c.name;
  }
}

TEST_F(ScreenModelTest, AWidthOf255WrapsOverSeveralRows) {
  GotoXY(1, 1);
  WriteText("end", 255);
  EXPECT_EQ(TextAt(13, 4, 3), "end");   // 252 blanks fill rows 1-3 and 12 cells of row 4
  // The three letters take columns 13 to 15, which leaves the cursor in 16.
  EXPECT_EQ(WhereX(), 16);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(ScreenModelTest, ClearingUsesTheCurrentColours) {
  SetTextBackground(4);
  ClearScreen();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(BackgroundOf(CellAt(80, 25).attribute), 4);
  WriteText("abcdef");
  // The colour changes after the screen was cleared, so the two backgrounds tell which call
  // blanked a cell: columns 1 and 2 keep 4, and the cells from the cursor to column 80 take 2. The
  // cursor itself stays in column 3.
  SetTextBackground(2);
  GotoXY(3, 1);
  ClearEol();
  EXPECT_EQ(RowTrimmed(1), "ab");
  EXPECT_EQ(BackgroundOf(CellAt(2, 1).attribute), 4);
  EXPECT_EQ(BackgroundOf(CellAt(3, 1).attribute), 2);
  EXPECT_EQ(BackgroundOf(CellAt(80, 1).attribute), 2);
  EXPECT_EQ(WhereX(), 3);
}

TEST_F(ScreenModelTest, InitConsoleTakesTheColoursUnderTheCursorWithoutBlinking) {
  SetTextColor(30);   // yellow, blinking
  SetTextBackground(1);
  // Clearing puts the blinking yellow on blue into the cell under the cursor, where InitConsole
  // picks it up: 30 comes back as 14, with the blinking dropped.
  ClearScreen();
  InitConsole();
  EXPECT_EQ(Screen().attribute, MakeAttribute(14, 1, false));
}

TEST_F(ScreenModelTest, VideoModeAndBorderColour) {
  EXPECT_EQ(GetVideoMode(), 3);
  backend_.SetVideoMode(7);
  InitConsole();
  EXPECT_EQ(GetVideoMode(), 7);
  // 17 lies past the sixteen colours and is stored as 1.
  SetBorderColor(17);
  EXPECT_EQ(Shown().border_color, 1);
}

// The changes of one step reach the backend as one update when the program
// waits, and only then; an unchanged screen is not shown again.
TEST_F(ScreenModelTest, TheScreenIsShownOnceAtEachWait) {
  struct Case {
    const char* name;
    void (*wait)();
  };
  constexpr Case kCases[] = {
      {"a key", [] { ReadKey(); }},
      {"a delay", [] { Delay(10); }},
      {"a tone",
       [] {
         StartTone(50);
         StopTone();
       }},
      {"the bell", [] { WriteChar('\a'); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Type("k");
    // The count runs on through all the cases, so each one compares with its own starting value.
    const int before = backend_.ShowCount();
    WriteText("a");
    GotoXY(5, 5);
    WriteText(c.name);
    EXPECT_EQ(backend_.ShowCount(), before) << "shown before the program waited";
    c.wait();
    EXPECT_EQ(backend_.ShowCount(), before + 1);
    // The case's name was the last thing written before the wait, so finding it here shows that
    // the one update held every change of the step.
    EXPECT_EQ(TextAt(5, 5, 3), std::string(c.name).substr(0, 3));
    // A second wait with nothing written in between must not add a show.
    Delay(10);
    EXPECT_EQ(backend_.ShowCount(), before + 1) << "an unchanged screen shown again";
  }
}

// Keys typed ahead are read without the screen shown between them; the
// first wait for a key not yet typed shows it.
TEST_F(ScreenModelTest, KeysTypedAheadAreReadWithoutAShow) {
  // Key codes left in the script now count as waiting, so the two reads below need no show, though
  // the a is written between them.
  backend_.SetTypedAhead(true);
  Type("ab");
  const int before = backend_.ShowCount();
  WriteChar(ReadKey());
  WriteChar(ReadKey());
  EXPECT_EQ(backend_.ShowCount(), before);
  // The script is empty by now, so this read is a real wait: the screen is shown first, and then
  // the backend throws for want of a key.
  EXPECT_THROW(ReadKey(), ScriptExhausted);
  EXPECT_EQ(backend_.ShowCount(), before + 1);
  EXPECT_EQ(TextAt(1, 1, 2), "ab");
}

// Within a paste only the first tone sounds, and a tone left out takes its
// Delay with it; typed keys sound every time.
TEST_F(ScreenModelTest, APasteSoundsOnce) {
  // The key is read before the tone starts, since the paste number that decides whether the tone
  // sounds comes with the key.
  const auto click = [] {
    ReadKey();
    StartTone(50);
    Delay(100);
    StopTone();
  };
  backend_.Paste("xyz");
  backend_.Type("ab");
  for (int i = 0; i < 5; ++i) click();
  // The x, a and b sound; y and z belong to the paste that has already had its tone. Their delays
  // are dropped too, so the clock stands at 3 times 100 ms and not at 500.
  EXPECT_EQ(backend_.CountTones(50, 100), 3);
  EXPECT_EQ(backend_.NowMs(), 300u);
}

}   // namespace
