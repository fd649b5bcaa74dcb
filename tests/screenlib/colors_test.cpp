/*
 * Checks how the colour calls turn ScreenForeground and ScreenBackground into the attribute used
 * for writing. The tests set these two shared variables, make a call and read the result from
 * Screen().attribute, mostly through TextColor and Background. Cells and the border colour are
 * compared where a call must leave old text alone.
 */
#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using ColorsTest = ScreenlibTest;

uint8_t TextColor() {
  return TextColorOf(Screen().attribute);
}
uint8_t Background() {
  return BackgroundOf(Screen().attribute);
}

TEST_F(ColorsTest, EmphasizeSwitchesBetweenDimAndBright) {
  struct Case {
    int16_t foreground;
    uint8_t emphasized;
  };
  // The two colours of each pair differ by 8, the brightness bit: 7 becomes 15, while 14 becomes
  // 6, so bright text is dimmed.
  constexpr Case kCases[] = {{7, 15}, {15, 7}, {0, 8}, {8, 0}, {3, 11}, {14, 6}};
  for (const Case& c : kCases) {
    ScreenForeground = c.foreground;
    ScreenBackground = 2;
    NormalVideo();
    Emphasize();
    EXPECT_EQ(TextColor(), c.emphasized) << c.foreground;
    EXPECT_EQ(Background(), 2) << c.foreground;
    EndEmphasis();
    EXPECT_EQ(TextColor(), c.foreground) << c.foreground;
    EXPECT_EQ(Background(), 2) << c.foreground;
  }
}

TEST_F(ColorsTest, ReverseVideoSwapsAndKeepsEightBackgrounds) {
  ScreenForeground = 15;
  ScreenBackground = 1;
  ReverseVideo();
  EXPECT_EQ(TextColor(), 1);
  // A background has no brightness bit, so 15 turns into 15 - 8 = 7.
  EXPECT_EQ(Background(), 7);
  ScreenForeground = 14;
  ReverseVideo();
  EXPECT_EQ(Background(), 6);   // yellow text gives a brown background
  NormalVideo();
  EXPECT_EQ(TextColor(), 14);
  EXPECT_EQ(Background(), 1);
  EXPECT_FALSE(BlinkOf(Screen().attribute));
}

TEST_F(ColorsTest, ApplyColorsSetsTheColoursAndRedrawsNothing) {
  WriteAt("kept", 1, 1);
  const Cell before = CellAt(1, 1);
  ScreenBackground = 4;
  ScreenForeground = 14;
  ApplyColors();
  EXPECT_EQ(TextColor(), 14);
  EXPECT_EQ(Background(), 4);
  EXPECT_EQ(Shown().border_color, 4);
  EXPECT_EQ(CellAt(1, 1), before);
  WriteAt("x", 1, 2);
  EXPECT_EQ(CellAt(1, 2).attribute, MakeAttribute(14, 4, false));
}

TEST_F(ColorsTest, ColoursOutsideTheirRangeGoToTheConsoleAsTheirLowByte) {
  ScreenForeground = 16 + 4;   // the console shows 4, blinking
  ScreenBackground = 9;        // the console keeps 8 backgrounds: 1
  NormalVideo();
  EXPECT_EQ(Screen().attribute, MakeAttribute(4, 1, true));
  ScreenForeground = 256 + 2;   // only the low byte reaches the console
  // EndEmphasis sets the attribute from the variables again: 258 - 256 = 2, which is below 16, so
  // the blinking set earlier is gone.
  EndEmphasis();
  EXPECT_EQ(TextColor(), 2);
  EXPECT_FALSE(BlinkOf(Screen().attribute));
}

TEST_F(ColorsTest, IsMonochromeFollowsTheVideoMode) {
  EXPECT_FALSE(IsMonochrome());
  backend_.SetVideoMode(7);
  InitConsole();
  EXPECT_TRUE(IsMonochrome());
}

}   // namespace
