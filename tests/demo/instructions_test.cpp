/*
 * Checks the help page in two ways: as it stands while waiting at its pause, and after a key has
 * ended it. The first test lets the key script run dry and compares text, colours and cursor; the
 * second supplies the ending key and calls ShowInstructions directly, because it must return.
 */
#include "demo/instructions.h"

#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using InstructionsTest = DemoTest;

// The whole page, row by row from column 1, without trailing blanks.
constexpr std::string_view kPage[] = {
    /* 1 */ "                                   Labelled     Arrow   Ctrl     Function",
    /* 2 */ "     COMMAND                         key         key    key      key (IBM)",
    /* 3 */ "     --------------------------    --------     -----   ----     ---------",
    /* 4 */ "  *  DELETE character at cursor      Del                  G         F1",
    /* 5 */ "  *  DELETE character to left      Backspace",
    /* 6 */ "  *  DELETE entire entry                                  Y         F2",
    /* 7 */ "",
    /* 8 */ "  *  MOVE LEFT one character                    left      S         F5",
    /* 9 */ "  *  MOVE RIGHT one character                   right     D         F6",
    /* 10 */ "",
    /* 11 */ "  *  MOVE FORWARD to next field     Enter       down      X         F4",
    /* 12 */ "  *  MOVE BACK to previous field                 up       E         F3",
    /* 13 */ "",
    /* 14 */ "  *  PAGE FORWARD to next screen                PgDn      C         F8",
    /* 15 */ "  *  PAGE BACK to previous screen               PgUp      R         F7",
    /* 16 */ "",
    /* 17 */ "  *  CANCEL data entry               Esc",
    /* 18 */ "",
    /* 19 */ "  *  TO ENTER DATA:   Type the data & press Enter or a field or page key.",
    /* 20 */ "  *  TO ENTER YES/NO: Type \"Y\" or \"N;\" don't press Enter.",
    /* 21 */ "  *  TO ENTER A DATE: Type the month, 2 digits, the day, 2 digits,",
    /* 22 */ "                      and the year, 2 or 4 digits, and press Enter.",
    /* 23 */ "",
    /* 24 */ "                         PRESS SPACE BAR TO CONTINUE",
};

TEST_F(InstructionsTest, ShowsThePageRowByRowAndWaitsAtThePause) {
  RunUntilWaiting(ShowInstructions);
  for (int row = 1; row <= 24; ++row) {
    // The table starts at index 0 and the rows at 1, hence row - 1. Comparing the trimmed row as a
    // whole also catches stray text behind the expected one.
    EXPECT_EQ(RowTrimmed(row), kPage[row - 1]) << "row " << row;
  }
  EXPECT_EQ(RowTrimmed(25), "");
  // Headings in reverse video from column 6 to 74 (the trailing blank of
  // row 1 included); the body in normal colours.
  const uint8_t reverse = MakeAttribute(0, 7, false), normal = MakeAttribute(7, 0, false);
  // Columns 5 and 75 are checked as well as 6 and 74, so a bar that is one cell too wide or too
  // narrow fails.
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(AttributeAt(5, row), normal);
    EXPECT_EQ(AttributeAt(6, row), reverse);
    EXPECT_EQ(AttributeAt(74, row), reverse);
    EXPECT_EQ(AttributeAt(75, row), normal);
  }
  EXPECT_EQ(AttributeAt(6, 4), normal);
  // The prompt has 25 blanks and 27 characters and so ends in column 52; the cursor waits right
  // behind it.
  EXPECT_EQ(WhereX(), 53);
  EXPECT_EQ(WhereY(), 24);
}

TEST_F(InstructionsTest, SpaceOrEscReturnsWithFieldNoOne) {
  for (std::string_view key : {std::string_view(" "), kEsc}) {
    // Starting from 7 shows that the 1 found afterwards was set by ShowInstructions and was not
    // there already.
    FieldNo = 7;
    Type(Keys({"x", key}));   // another key only clicks
    // Both keys of the loop share one backend, so the count is cleared to keep the first pass's
    // click out of the second.
    backend_.ClearSounds();
    ShowInstructions();
    EXPECT_EQ(FieldNo, 1);
    EXPECT_EQ(Clicks(), 1);
    // The prompt must be gone from row 24 by the time the function returns.
    EXPECT_EQ(RowTrimmed(24), "");
  }
}

}   // namespace
