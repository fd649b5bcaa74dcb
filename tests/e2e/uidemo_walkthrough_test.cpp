// Walkthroughs of the real uidemo in a pseudo-terminal, each in a fresh
// working directory of its own, as a user would take them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_directory.h"

namespace {

// Runs the built program in a pseudo-terminal and checks what a user would get: screen text,
// colours, cursor cell, bells, exit code and the settings file. Keys go in through a PtySession,
// and WaitForText holds a test back until the screen that takes the next keys is up. Rows and
// columns count from 1, while offsets into a RowText string count from 0, so offset 30 is column
// 31. ASSERT checks stop a walkthrough that has lost its way, and EXPECT checks let it go on.
const std::vector<std::string> kUidemo = {UIDEMO_PATH};

// Keys as the terminal sends them.
constexpr std::string_view kEsc = "\x1b", kPgDn = "\x1b[6~", kPgUp = "\x1b[5~", kClear = "\x19";

// On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased and the result is empty.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class UidemoWalkthrough : public ::testing::Test {
 protected:
  // Types keys and waits for the screen to settle. A lone Esc is told from
  // the start of a sequence by a pause, so it waits for that too.
  static void Press(PtySession& session, std::string_view keys) {
    session.Type(keys);
    session.Settle(100, 3000);
  }

  // From the title to the menu.
  static void ToTheMenu(PtySession& session) {
    // A failed ASSERT leaves only this helper, so tests call it inside ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR"));
    Press(session, " ");
    ASSERT_TRUE(session.WaitForText("MAIN MENU"));
  }

  static void ExpectExitCode(PtySession& session, int code) {
    const std::optional<int> status = session.WaitExit();
    // The status must be there before it is dereferenced, and WEXITSTATUS means something only
    // once WIFEXITED holds; a death by signal fails at the second check.
    ASSERT_TRUE(status.has_value()) << "uidemo did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << DescribeStatus(*status);
    EXPECT_EQ(WEXITSTATUS(*status), code);
  }

  // GoogleTest builds a new fixture for each test, so colours saved by one walkthrough can't reach
  // another.
  ScratchDirectory dir_;
};

TEST_F(UidemoWalkthrough, StartsWithoutAFileAndQuitsThroughTheMenu) {
  PtySession session(kUidemo);
  ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR TO CONTINUE")) << session.ScreenText();
  session.Settle();
  // Offset 30 for 18 characters covers columns 31 to 48, so the reverse video checked at column 40
  // lies inside this text.
  EXPECT_EQ(session.RowText(10).substr(30, 18), "   Quarnelbrook   ");
  EXPECT_EQ(session.ColorsAt(40, 10).text, 0);   // reverse video
  EXPECT_EQ(session.ColorsAt(40, 10).background, 7);
  EXPECT_EQ(session.ColorsAt(31, 6).text, 7);

  Press(session, " ");
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
  // 25 spaces, the arrow and two more spaces put the underscore at offset 30, which is the column
  // 31 expected of the cursor.
  EXPECT_EQ(Trimmed(session.RowText(19)), "                         ==>  _");
  EXPECT_EQ(session.CursorColumn(), 31);
  EXPECT_EQ(session.CursorRow(), 19);

  Press(session, kEsc);
  ASSERT_TRUE(session.WaitForText("QUIT NOW? (Y/N)")) << session.ScreenText();
  Press(session, "n");
  // With the question gone from its row, the next wait can be met only by a newly asked one.
  EXPECT_EQ(Trimmed(session.RowText(21)), "");
  Press(session, kEsc);
  ASSERT_TRUE(session.WaitForText("QUIT NOW? (Y/N)"));
  session.Type("y");
  ASSERT_TRUE(session.WaitForText("The Brimcott Software team")) << session.ScreenText();
  ExpectExitCode(session, 0);
  EXPECT_TRUE(dir_.Entries().empty()) << "a run without colour changes writes no file";
}

TEST_F(UidemoWalkthrough, DataEntryWithTotalsAndPaging) {
  PtySession session(kUidemo);
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(session));
  Press(session, "2\r");
  ASSERT_TRUE(session.WaitForText("SCREEN 1 -- STRINGS")) << session.ScreenText();
  Press(session, "Ada\rLovell\r");
  Press(session, kPgDn);
  ASSERT_TRUE(session.WaitForText("SCREEN 2 -- INTEGERS")) << session.ScreenText();
  Press(session, "9999\r-999\r12\r");
  // 9999 - 999 + 12 = 9012, so the negative entry is subtracted.
  EXPECT_EQ(session.RowText(12).substr(6, 11), "TOTAL  9012");
  ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK"));
  Press(session, " ");
  ASSERT_TRUE(session.WaitForText("SCREEN 3 -- REALS")) << session.ScreenText();
  Press(session, "1.5\r2.25\r3\r");
  // 1.5 + 2.25 + 3 = 6.75, shown with three decimals.
  EXPECT_EQ(session.RowText(12).substr(6, 18), "TOTAL        6.750");

  // Back two screens: the values typed are still there.
  Press(session, kPgUp);
  ASSERT_TRUE(session.WaitForText("SCREEN 2 -- INTEGERS"));
  EXPECT_EQ(session.RowText(9).substr(13, 4), "-999");
  Press(session, kPgUp);
  ASSERT_TRUE(session.WaitForText("SCREEN 1 -- STRINGS"));
  EXPECT_EQ(session.RowText(9).substr(20, 6), "Lovell");

  Press(session, kEsc);
  ASSERT_TRUE(session.WaitForText("Do it again?")) << session.ScreenText();
  Press(session, "n");
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
  // Press settles between Esc and the answer; sent together, the two could be read as one
  // sequence.
  Press(session, kEsc);
  Press(session, "y");
  ExpectExitCode(session, 0);
}

TEST_F(UidemoWalkthrough, DatesOneYearApart) {
  PtySession session(kUidemo);
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(session));
  Press(session, "3\r");
  ASSERT_TRUE(session.WaitForText("Enter two dates, press ESC to quit.")) << session.ScreenText();
  // Dates are typed as bare digits, month, day, year: 12251990 shows as 12/25/1990. The later date
  // goes in first.
  Press(session, "12251990\r12251989\r");
  ASSERT_TRUE(session.WaitForText("is later than")) << session.ScreenText();
  EXPECT_EQ(Trimmed(session.RowText(20)), "               12/25/1990 is later than 12/25/1989");
  EXPECT_EQ(Trimmed(session.RowText(21)),
            "               There are 365 days (about 12 months) between the two dates.");
  EXPECT_EQ(Trimmed(session.RowText(8)).substr(15),
            "Tuesday, December 25, 1990     Monday, December 25, 1989");
  // Neither year is a leap year, so December 25 is day 334 + 25 = 359 in both, and the gap is 365
  // days.
  EXPECT_EQ(session.RowText(10).substr(31, 8), "1990/359");
  EXPECT_EQ(session.RowText(10).substr(52, 8), "1989/359");
  Press(session, kEsc);
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
}

TEST_F(UidemoWalkthrough, ConfirmedColoursAreSavedAndUsedAtTheNextStart) {
  {
    // The inner block ends the first session before the file is read and the second one starts.
    PtySession session(kUidemo);
    ASSERT_NO_FATAL_FAILURE(ToTheMenu(session));
    Press(session, "4\r");
    ASSERT_TRUE(session.WaitForText("CHANGE COLORS")) << session.ScreenText();
    // The first number, 1, becomes the background and the second, 14, the text.
    Press(session, std::string("1\r") + std::string(kClear) + "14\r");
    ASSERT_TRUE(session.WaitForText("Is this OK? (Y/N)")) << session.ScreenText();
    // The new colours already show while the question is open, before the y.
    EXPECT_EQ(session.ColorsAt(34, 1).text, 14);
    EXPECT_EQ(session.ColorsAt(34, 1).background, 1);
    Press(session, "y");
    ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
    EXPECT_EQ(session.ColorsAt(36, 4).text, 14);
    EXPECT_EQ(session.ColorsAt(36, 4).background, 1);
    Press(session, kEsc);
    Press(session, "y");
    ExpectExitCode(session, 0);
  }
  // The whole file is compared: 128 bytes, with the chosen background at 0, the text colour at 2
  // and zero elsewhere.
  std::vector<uint8_t> expected(128, 0);
  expected[0] = 1;
  expected[2] = 14;
  EXPECT_EQ(ReadFileBytes("IO23.CFG"), expected);

  // A terminal larger than the screen shows the border area round it.
  PtySession next(kUidemo, PtyOptions{84, 27, {}});
  ASSERT_TRUE(next.WaitForText("PRESS SPACE BAR")) << next.ScreenText();
  next.Settle();
  EXPECT_EQ(next.ColorsAt(31, 6).text, 14);
  EXPECT_EQ(next.ColorsAt(31, 6).background, 1);
  EXPECT_EQ(next.ColorsAt(1, 1).background, 1);
  for (auto [column, row] : {std::pair{81, 1}, {84, 13}, {1, 26}, {84, 27}}) {
    EXPECT_EQ(next.ColorsAt(column, row).background, 1) << "border at " << column << "," << row;
  }
  // At the title, Esc ends the program without the quit question.
  Press(next, kEsc);
  ExpectExitCode(next, 0);
}

// urxvt sends Alt with an arrow or a function key as an Esc before the key's
// whole sequence. In a field that is Alt with the key, which clicks: read
// as Esc and then the key, it would cancel data entry.
TEST_F(UidemoWalkthrough, AltWithAKeyInRxvtsFormClicksInAField) {
  PtyOptions options;
  options.environment = {"TERM=rxvt-unicode-256color"};
  PtySession session(kUidemo, options);
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(session));
  Press(session, "2\r");
  ASSERT_TRUE(session.WaitForText("SCREEN 1 -- STRINGS")) << session.ScreenText();
  // No Return follows, so the cursor stays in the field.
  Press(session, "Ada");
  const int row = session.CursorRow(), column = session.CursorColumn();
  for (std::string_view alt_key : {"\x1b\x1b[D", "\x1b\x1b[11~", "\x1b\x1b[5~"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(alt_key)));
    // The count runs on through the session, so it is read afresh for each key and must grow by
    // exactly one.
    const int bells = session.Bells();
    Press(session, alt_key);
    EXPECT_EQ(session.Bells(), bells + 1) << "no click";
    EXPECT_NE(session.ScreenText().find("SCREEN 1 -- STRINGS"), std::string::npos)
        << session.ScreenText();
    EXPECT_EQ(session.ScreenText().find("Do it again?"), std::string::npos) << "read as Esc";
    EXPECT_EQ(session.CursorRow(), row);
    EXPECT_EQ(session.CursorColumn(), column);
  }
  // Esc alone still cancels there.
  Press(session, kEsc);
  // This also shows that the text found absent in the loop does appear when Esc is read.
  ASSERT_TRUE(session.WaitForText("Do it again?")) << session.ScreenText();
}

}   // namespace
