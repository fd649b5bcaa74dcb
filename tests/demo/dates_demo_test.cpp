/*
 * Plays scripted keys into the date screen and checks the text, cursor and bells it leaves. Nearly
 * every test goes through RunOn, which starts from a fresh screen and stops once the script is
 * used up, so the checks see the screen as it waits for its next key. The expected results of a
 * single date are computed with the date functions themselves, so those checks cover which value
 * stands where, while the comparison lines are spelled out in full.
 */
#include "demo/dates_demo.h"

#include "datelib/datelib.h"
#include "demo/main_menu.h"
#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using DatesDemoTest = DemoTest;

// Held as std::string so that the scripts below can join them with +, which a string_view does not
// offer.
const std::string kPgDn(keys::kPgDn), kPgUp(keys::kPgUp), kUp(keys::kUp);
const std::string kClear = "\x19";   // ^Y empties a field

constexpr std::string_view kYearMessage = "CAN'T HANDLE YEAR LESS THAN 1563";

// The fixed texts; every other cell of rows 1 to 21 is blank on opening.
const std::string_view kFixedRows[23] = {
    "",
    "               Enter two dates, press ESC to quit.",
    "",
    "                               DATE 1               DATE 2",
    "                               ------               ------",
    "",
    "                         ==>",   // the date fields follow
    "",
    "",
    "",
    "                Julian date:",
    "",
    "                   Next day:",
    "",
    "               Previous day:",
    "",
    "                  Leap year?",
    "",
    "               =============================================",
    "",
    "",
    "",
    "",
};

// Columns count from 1 as on the screen, so column 30 is index 29 of the row's text.
std::string TextAt(int column, int row, int length) {
  return Shown().RowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

// What one date shows in its column of the result area.
void ExpectResults(const DateRec& date, int field_column, int long_column, int value_column) {
  // The long date is right-aligned in 29 cells: a text of 20 characters with long_column 16 starts
  // at 16 + 29 - 20 = 25 and ends in column 44. Blanks to its left are not checked here.
  const std::string long_date = LongDateText(date);
  EXPECT_EQ(TextAt(long_column + 29 - static_cast<int>(long_date.size()), 8,
                   static_cast<int>(long_date.size())),
            long_date);
  JulianDate j{};
  DateToJulian(date, j);
  const std::string julian = JulianText(j);
  EXPECT_EQ(TextAt(value_column, 10, static_cast<int>(julian.size())), julian);
  // NextDay and PreviousDay change their argument in place, so each gets its own copy of the date.
  DateRec next = date, previous = date;
  NextDay(next);
  PreviousDay(previous);
  EXPECT_EQ(TextAt(field_column, 12, 10), DateText(next));
  EXPECT_EQ(TextAt(field_column, 14, 10), DateText(previous));
  // "NO " is padded to three cells so that the S of an earlier YES would be noticed.
  EXPECT_EQ(TextAt(value_column, 16, 3), IsLeapYear(date.Year) ? "YES" : "NO ");
}

// The two columns come in the opposite order to ExpectResults: long date first, then field. Ten
// cells from the field column also take in the value column, which lies two cells further right.
void ExpectBlankResults(int long_column, int field_column) {
  EXPECT_EQ(TextAt(long_column, 8, 29), std::string(29, ' '));
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(TextAt(field_column, row, 10), std::string(10, ' ')) << row;
  }
}

TEST_F(DatesDemoTest, OpensWithEmptyFieldsAndOnlyTheLabels) {
  RunOn("", DatesDemo);
  for (int row = 1; row <= 21; ++row) {
    // Row 6 also holds the arrow of date 2, which the table leaves out, so it is compared piece by
    // piece below.
    if (row == 6) continue;
    EXPECT_EQ(RowTrimmed(row), kFixedRows[row]) << "row " << row;
  }
  EXPECT_EQ(TextAt(1, 6, 28), kFixedRows[6]);
  EXPECT_EQ(TextAt(47, 6, 3), "==>");
  EXPECT_EQ(TextAt(50, 6, 31), std::string(31, ' ')) << "date 2 is not shown before its turn";
  EXPECT_EQ(WhereX(), 30);
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(DatesDemoTest, TwoDatesShowTheirValuesAndTheComparison) {
  RunOn("12251990\r12251989\r", DatesDemo);
  // For date 2 the field and value columns lie 21 cells further right than for date 1, but the
  // long date lies 31 further.
  ExpectResults(DateRec{1990, 12, 25}, 30, 16, 32);
  ExpectResults(DateRec{1989, 12, 25}, 51, 47, 53);
  EXPECT_EQ(RowTrimmed(20), "               12/25/1990 is later than 12/25/1989");
  EXPECT_EQ(RowTrimmed(21),
            "               There are 365 days (about 12 months) between the two dates.");
  EXPECT_EQ(RowTrimmed(24), "             PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK");

  struct Case {
    std::string keys;
    std::string_view row20, row21;
  };
  // The texts stand here without their indent of 15 blanks, which the loop puts in front. An empty
  // text means a blank row and gets no indent, since a trimmed row could not equal 15 blanks.
  const Case kCases[] = {
      {"12251989\r12251990\r", "12/25/1989 is earlier than 12/25/1990",
       "There are 365 days (about 12 months) between the two dates."},
      {"03011992\r03011992\r", "The dates are equal", ""},
      {"02291992\r", "", ""},   // only one date: no comparison
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    RunOn(c.keys, DatesDemo);
    EXPECT_EQ(RowTrimmed(20), c.row20.empty() ? "" : "               " + std::string(c.row20));
    EXPECT_EQ(RowTrimmed(21), c.row21.empty() ? "" : "               " + std::string(c.row21));
  }
}

// The longest counts run past column 80: the line wraps onto row 22.
TEST_F(DatesDemoTest, TheWidestSpanWrapsItsLastCharacters) {
  // The expected months are days * 12 / 365 cut to a whole number: 3081550 * 12 / 365 = 101311.2.
  // Counting by the calendar would give about 101244, so the two must not be mixed up when these
  // texts change.
  RunOn("01011563\r12319999\r", DatesDemo);
  EXPECT_EQ(RowTrimmed(20), "                1/ 1/1563 is earlier than 12/31/9999");
  // An indent of 15 and a sentence of 67 characters make 82, so row 21 is full up to column 80 and
  // two characters are left for row 22.
  EXPECT_EQ(RowText(21),
            "               There are 3081550 days (about 101311 months) between the two date");
  EXPECT_EQ(RowTrimmed(22), "s.");
}

TEST_F(DatesDemoTest, ALaterShorterComparisonWipesTheLongerOne) {
  struct Case {
    std::string keys;
    std::string_view row20, row21;
  };
  // The second Enter leads to the pause and Up leads back to date 2. That field still holds its
  // old date, so each case sends kClear before it types another.
  const std::string kWidest = "01011563\r12319999\r" + kUp;   // then date 2 again
  const Case kCases[] = {
      {"12251990\r12251989\r" + kUp + kClear + "12251990\r", "The dates are equal", ""},
      // The widest span wrapped onto row 22; what it left there goes too.
      {kWidest + kClear + "12311998\r", " 1/ 1/1563 is earlier than 12/31/1998",
       "There are 159245 days (about 5235 months) between the two dates."},
      {kWidest + kClear + "01011563\r", "The dates are equal", ""},
      {kWidest + kClear + "\r", "", ""},
  };
  for (const Case& c : kCases) {
    // These scripts hold control characters such as ^Y, which PrintToString turns into readable
    // escapes.
    SCOPED_TRACE(testing::PrintToString(c.keys));
    RunOn(c.keys, DatesDemo);
    EXPECT_EQ(RowTrimmed(20), c.row20.empty() ? "" : "               " + std::string(c.row20));
    EXPECT_EQ(RowTrimmed(21), c.row21.empty() ? "" : "               " + std::string(c.row21));
    EXPECT_EQ(RowTrimmed(22), "");
  }
}

// The day after 12/31/9999 is shown with its whole year, in one cell more;
// that cell is cleared again by the next date and by an emptied one.
TEST_F(DatesDemoTest, TheDayAfter9999ShowsItsYearWhole) {
  struct Case {
    std::string keys;
    int column;
    std::string_view next_day;   // 11 cells
  };
  // Eleven cells are compared, one more than a usual date takes. In the fourth case a digit left
  // over from 10000 would turn "12/31/1999 " into "12/31/19990".
  const Case kCases[] = {
      {"12319999\r", 30, " 1/ 1/10000"},
      {"\r12319999\r", 51, " 1/ 1/10000"},
      {"12309999\r", 30, "12/31/9999 "},
      {"12319999\r" + kUp + kClear + "12301999\r", 30, "12/31/1999 "},
      {"\r12319999\r" + kUp + kClear + "\r", 51, "           "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    RunOn(c.keys, DatesDemo);
    EXPECT_EQ(TextAt(c.column, 12, 11), c.next_day);
  }
}

TEST_F(DatesDemoTest, EmptyingADateBlanksItsResultsAndTheComparison) {
  // From the pause, the first Up reaches date 2 and the second date 1; the emptied field is then
  // left with Enter, which opens date 2 again.
  RunOn("12251990\r12251989\r" + kUp + kUp + kClear + "\r", DatesDemo);
  ExpectBlankResults(16, 30);
  ExpectResults(DateRec{1989, 12, 25}, 51, 47, 53);
  EXPECT_EQ(RowTrimmed(20), "");
  EXPECT_EQ(RowTrimmed(21), "");
  // The field starts in column 51 and holds ten characters, so the cursor waits in column 61.
  EXPECT_EQ(WhereX(), 61);   // behind date 2, open for editing
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(DatesDemoTest, AYearBelow1563IsRefusedWhateverKeyLeftTheField) {
  for (std::string_view key : {std::string_view("\r"), std::string_view("\x1b"), keys::kPgDn}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    // This script ends with the key that leaves the field, so the run stops while the message
    // still waits for an answer. The next run adds a Space to answer it.
    RunOn("0101156" + std::string("2") + std::string(key), DatesDemo);
    EXPECT_EQ(RowTrimmed(23), "                       " + std::string(kYearMessage));
    EXPECT_EQ(Bells(), 1);
    RunOn("01011562" + std::string(key) + " ", DatesDemo);
    EXPECT_EQ(RowTrimmed(23), "");
    ExpectBlankResults(16, 30);
    // Even after Esc or PgDn the cursor is back at the start of date 1: a refused year keeps the
    // user in the field.
    EXPECT_EQ(WhereX(), 30);
    EXPECT_EQ(WhereY(), 6);
  }
  // The same for date 2, and 1563 passes.
  RunOn("\r01011562\r ", DatesDemo);
  EXPECT_EQ(WhereX(), 51);
  EXPECT_EQ(WhereY(), 6);
  RunOn("01011563\r", DatesDemo);
  EXPECT_EQ(RowTrimmed(23), "");
  ExpectResults(DateRec{1563, 1, 1}, 30, 16, 32);
}

TEST_F(DatesDemoTest, MovesBetweenTheSteps) {
  struct Case {
    const char* name;
    std::string keys;
    int x, y;   // where the cursor waits: 30 date 1, 51 date 2, 64 the pause
  };
  // At the pause Up goes back a single step to date 2, while PgUp and Space go to date 1. On date
  // 1 neither Up nor PgUp has anywhere to go, so the field stays open.
  const Case kCases[] = {
      {"Enter on date 1", "\r", 51, 6},
      {"PgDn on date 1 skips date 2", kPgDn, 64, 24},
      {"Up on date 1", kUp, 30, 6},
      {"PgUp on date 1", kPgUp, 30, 6},
      {"Enter on date 2", "\r\r", 64, 24},
      {"PgDn on date 2", "\r" + kPgDn, 64, 24},
      {"Up on date 2", "\r" + kUp, 30, 6},
      {"PgUp on date 2", "\r" + kPgUp, 30, 6},
      {"Space at the pause", "\r\r ", 30, 6},
      {"Up at the pause", "\r\r" + kUp, 51, 6},
      {"PgUp at the pause", "\r\r" + kPgUp, 30, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunOn(c.keys, DatesDemo);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
  }
}

TEST_F(DatesDemoTest, EscFromEveryStepReturnsWithFieldNoOne) {
  for (std::string keys : {"\x1b", "\r\x1b", "\r\r\x1b", "12251990\x1b"}) {
    // DatesDemo is called directly because it has to return here, which RunOn would report as a
    // failure.
    SCOPED_TRACE(testing::PrintToString(keys));
    ResetScreenModel();
    Type(keys);
    DatesDemo();
    EXPECT_EQ(FieldNo, 1);
  }
}

TEST_F(DatesDemoTest, EveryVisitStartsWithTwoEmptyDates) {
  // Both visits run in the same process, so dates kept in variables could carry over. RunOn starts
  // the second with a fresh screen, so whatever shows there was drawn by the second visit.
  Type("12251990\r12251989\x1b");
  DatesDemo();
  // Had date 2 survived, one new date 1 would bring a comparison.
  RunOn("12251990\r", DatesDemo);
  EXPECT_EQ(RowTrimmed(20), "");
  EXPECT_EQ(TextAt(47, 8, 33), std::string(33, ' '));
}

TEST_F(DatesDemoTest, SetMenuDateTakesTodayOnce) {
  // The date has to be set before SetMenuDate reads it. Month and day are padded with a blank to
  // two places, so 7 and 4 become " 7/ 4".
  backend_.SetDate({1999, 7, 4});
  SetMenuDate();
  EXPECT_EQ(MenuDateText, " 7/ 4/1999");
}

}   // namespace
