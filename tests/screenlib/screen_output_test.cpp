/*
 * Tests the basic output calls: text, numbers and yes/no values written at a position, clearing a
 * line, and the sounds. Each test writes to a fresh screen and reads back the cells and the
 * cursor, often with filler characters around the target to show that nothing else was touched.
 */
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using ScreenOutputTest = ScreenlibTest;

TEST_F(ScreenOutputTest, WriteAtWritesAtThePositionAndLeavesTheCursorBehind) {
  WriteAt("abc", 5, 3);
  EXPECT_EQ(RowTrimmed(3), "    abc");
  EXPECT_EQ(CursorColumn(), 8);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ScreenOutputTest, WriteAtCutsALongTextTo80Characters) {
  std::string text(80, 'x');
  text += "yz";
  WriteAt(text, 1, 3);
  EXPECT_EQ(RowText(3), std::string(80, 'x'));
  EXPECT_EQ(RowTrimmed(4), "");   // nothing wrapped onto the next row
}

// Column 0 and row 30 are not on the screen, so the move is ignored and the text lands at the
// cursor's earlier place, column 7 of row 2.
TEST_F(ScreenOutputTest, WriteAtOffTheScreenWritesWhereTheCursorStands) {
  GotoXY(7, 2);
  WriteAt("ab", 0, 30);
  EXPECT_EQ(TextAt(7, 2, 2), "ab");
}

TEST_F(ScreenOutputTest, ClearLineBlanksToTheEndAndKeepsTheCursor) {
  WriteAt(std::string(80, '#'), 1, 6);
  // Clearing from column 10 keeps the nine cells in front and blanks the other 71.
  ClearLine(10, 6);
  EXPECT_EQ(RowText(6), std::string(9, '#') + std::string(71, ' '));
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 6);
}

// The width is a minimum: -5 is padded to four cells, but -100 keeps its four characters in a
// width of 2.
TEST_F(ScreenOutputTest, NumbersAreRightAlignedAndNeverCut) {
  WriteIntAt(-5, 4, 1, 1);
  WriteIntAt(-100, 2, 1, 2);
  WriteRealAt(2.5, 8, 3, 1, 3);
  WriteRealAt(-1234.5, 3, 1, 1, 4);
  EXPECT_EQ(RowTrimmed(1), "  -5");
  EXPECT_EQ(RowTrimmed(2), "-100");
  EXPECT_EQ(RowTrimmed(3), "   2.500");
  EXPECT_EQ(RowTrimmed(4), "-1234.5");
}

TEST_F(ScreenOutputTest, YesNoValuesShowAsThreeCells) {
  struct Case {
    uint8_t value;
    const char* shown;
    bool answered;
  };
  constexpr Case kCases[] = {
      {Unanswered, "___", false}, {0, "NO ", true},   {1, "YES", true},
      {255, "YES", true},         {127, "YES", true}, {129, "YES", true},
  };
  // The last two X cells must outlive every write, which shows that a value takes exactly three
  // cells.
  WriteAt("XXXXX", 10, 4);
  for (const Case& c : kCases) {
    WriteYesNoAt(c.value, 10, 4);
    EXPECT_EQ(TextAt(10, 4, 5), std::string(c.shown) + "XX") << int{c.value};
    EXPECT_EQ(IsAnswered(c.value), c.answered) << int{c.value};
  }
}

TEST_F(ScreenOutputTest, SoundsAreTheBellAndTimedTones) {
  Beep();
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(RowTrimmed(1), "");   // the bell writes no character
  Tone(440, 250);
  Click();
  // An assertion that stops the test, since the next lines index into the list.
  ASSERT_EQ(backend_.Sounds().size(), 3u);
  EXPECT_EQ(backend_.Sounds()[1], (SoundEvent{SoundEvent::Kind::kTone, 440, 250}));
  EXPECT_EQ(backend_.Sounds()[2], (SoundEvent{SoundEvent::Kind::kTone, 50, 100}));
  // The tones move the virtual clock by their length, 250 + 100, and the bell takes no time.
  EXPECT_EQ(backend_.NowMs(), 350u);
}

}   // namespace
