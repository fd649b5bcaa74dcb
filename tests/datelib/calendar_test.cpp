// Worked cases of the calendar arithmetic, including the ones where a
// simpler rule would go wrong (leap days, year ends, negative congruences).
#include <gtest/gtest.h>

#include "datelib/calendar.h"
#include "datelib/internal/calendar_internal.h"
#include "tests/datelib/date_matchers.h"
#include "tests/support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// The rule holds on both sides of year 0: -4 and -400 are leap, -100 is not, and year 0 is leap as
// a multiple of 400. 32767 is the largest year the 16-bit field can hold.
TEST(IsLeapYearTest, CenturiesAreLeapOnlyEveryFourHundredYears) {
  struct Case {
    int16_t year;
    bool leap;
  };
  constexpr Case kCases[] = {
      {1900, false}, {2000, true}, {1996, true},  {1991, false}, {0, true},
      {-4, true},    {-1, false},  {-100, false}, {-400, true},  {32767, false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

// 1 March is day 31 + 29 + 1 = 61 in 1992 but 31 + 28 + 1 = 60 in 1991. NullDate maps to year 0,
// day 0, the same pair that JulianToDate turns back into NullDate.
TEST(DateToJulianTest, CountsTheLeapDayOnlyFromMarchOfLeapYears) {
  struct Case {
    DateRec date;
    JulianDate julian;
  };
  constexpr Case kCases[] = {
      {D(1992, 3, 1), {1992, 61}},
      {D(1991, 3, 1), {1991, 60}},
      {D(1992, 2, 29), {1992, 60}},
      {D(1992, 12, 31), {1992, 366}},
      {D(1991, 12, 31), {1991, 365}},
      {D(1990, 1, 1), {1990, 1}},
      {NullDate, {0, 0}},
  };
  for (const Case& c : kCases) {
    // Starts at -1 so that a field left unwritten shows up, above all in the NullDate row, where
    // zeros are expected.
    JulianDate j{-1, -1};
    DateToJulian(c.date, j);
    EXPECT_EQ(j, c.julian) << testing::PrintToString(c.date);
  }
}

// In 1992 January and February fill days 1 to 60, so 60 is still 29 February; in 1991 they end at
// 59 and 60 is 1 March. Year 0 with day 0 is the null record, while day 1 of that year is an
// ordinary 1 January.
TEST(JulianToDateTest, FindsTheMonthAndGivesDaySixtyOfALeapYearAsTheLeapDay) {
  struct Case {
    JulianDate julian;
    DateRec date;
  };
  constexpr Case kCases[] = {
      {{1992, 60}, D(1992, 2, 29)}, {{1992, 61}, D(1992, 3, 1)},    {{1991, 60}, D(1991, 3, 1)},
      {{1992, 59}, D(1992, 2, 28)}, {{1992, 366}, D(1992, 12, 31)}, {{1991, 365}, D(1991, 12, 31)},
      {{1991, 31}, D(1991, 1, 31)}, {{1991, 32}, D(1991, 2, 1)},    {{0, 0}, NullDate},
      {{0, 1}, D(0, 1, 1)},
  };
  for (const Case& c : kCases) {
    DateRec d{-1, -1, -1};
    JulianToDate(c.julian, d);
    EXPECT_EQ(d, c.date) << testing::PrintToString(c.julian);
  }
}

// Each row is walked both ways: NextDay must reach the second date, and PreviousDay, applied to
// that result, must come back to the first.
TEST(NextAndPreviousDayTest, CrossMonthAndYearEnds) {
  struct Case {
    DateRec date;
    DateRec next;
  };
  constexpr Case kCases[] = {
      {D(1992, 12, 31), D(1993, 1, 1)},  {D(1992, 2, 28), D(1992, 2, 29)},
      {D(1992, 2, 29), D(1992, 3, 1)},   {D(1991, 2, 28), D(1991, 3, 1)},
      {D(1990, 12, 31), D(1991, 1, 1)},  {D(1900, 2, 28), D(1900, 3, 1)},
      {D(9999, 12, 31), D(10000, 1, 1)},
  };
  for (const Case& c : kCases) {
    DateRec d = c.date;
    NextDay(d);
    EXPECT_EQ(d, c.next) << "after " << testing::PrintToString(c.date);
    PreviousDay(d);
    EXPECT_EQ(d, c.date) << "before " << testing::PrintToString(c.next);
  }
}

// Read by carries, month 0 and day 0 of year 0 would be 30 November of year -1. NullDate has a
// place of its own instead, between 31 December of year -1 and 1 January of year 0.
TEST(NextAndPreviousDayTest, NoDateStepsAroundTheStartOfTheYearZero) {
  DateRec d = NullDate;
  NextDay(d);
  EXPECT_EQ(d, D(0, 1, 1));
  d = NullDate;
  PreviousDay(d);
  EXPECT_EQ(d, D(-1, 12, 31));
}

// The result is b minus a, so it is negative when b is earlier. A leap day counts if it lies
// between the dates: 1 March 1991 to 1 March 1992 crosses 29 February and gives 366, the year
// after that gives 365.
TEST(DaysBetweenTest, CountsLeapDaysOfTheYearsCrossed) {
  struct Case {
    DateRec a, b;
    double days;
  };
  constexpr Case kCases[] = {
      {D(1990, 1, 1), D(1991, 1, 1), 365},
      {D(1992, 1, 1), D(1993, 1, 1), 366},
      {D(1991, 3, 1), D(1992, 3, 1), 366},
      {D(1992, 3, 1), D(1993, 3, 1), 365},
      {D(1991, 1, 1), D(1990, 1, 1), -365},
      {D(1990, 5, 7), D(1990, 5, 7), 0},
      {D(1563, 1, 1), D(9999, 12, 31), 3081550},
      {NullDate, D(1, 1, 1), 367},   // no date counts as day 0 of the leap year 0
      {D(1, 1, 1), NullDate, -367},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DaysBetween(c.a, c.b), c.days)
        << testing::PrintToString(c.a) << " to " << testing::PrintToString(c.b);
  }
}

// One is added to the signed day count before dividing, so swapping the dates does not just flip
// the sign: 1 to 16 January is 15 + 1 = 16 days and rounds to 1, while the way back is -15 + 1 =
// -14 and rounds to 0.
TEST(MonthsBetweenTest, RoundsDaysPlusOneOverTheMeanMonth) {
  struct Case {
    DateRec a, b;
    int32_t months;
  };
  constexpr Case kCases[] = {
      {D(1990, 1, 1), D(1990, 1, 1), 0},    // 1 / 30.4167
      {D(1990, 1, 1), D(1990, 1, 15), 0},   // 15 / 30.4167 = 0.49
      {D(1990, 1, 1), D(1990, 1, 16), 1},   // 16 / 30.4167 = 0.53
      {D(1990, 1, 1), D(1990, 1, 31), 1},  {D(1990, 1, 31), D(1990, 1, 1), -1},   // -29 / 30.4167
      {D(1990, 1, 1), D(1991, 1, 1), 12},  {D(1563, 1, 1), D(9999, 12, 31), 101311},
      {D(1990, 3, 1), D(1990, 1, 15), -1},   // -44 / 30.4167 = -1.45
      {D(1990, 3, 1), D(1990, 1, 13), -2},   // -46 / 30.4167 = -1.51
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MonthsBetween(c.a, c.b), c.months)
        << testing::PrintToString(c.a) << " to " << testing::PrintToString(c.b);
  }
}

// Weekdays run from 0 for Sunday to 6 for Saturday. C++ keeps the sign of a remainder, so a sum of
// -2 leaves -2 and needs 7 added to give 5; -31 leaves -3 and gives 4.
TEST(DayOfWeekTest, GivesTheWeekdayWhereTheCongruenceIsNegative) {
  struct Case {
    DateRec date;
    int16_t weekday;
  };
  constexpr Case kCases[] = {
      {D(2024, 1, 1), 1},   // Monday
      {D(2024, 3, 1), 5},   // Friday; the congruence sum is -2
      {D(1900, 3, 1), 4},   // Thursday; the sum is -31
      {D(2000, 1, 1), 6},   // Saturday
      {D(1990, 5, 7), 1},   // Monday
      {D(1, 1, 1), 1},      // Monday, the first day of the calendar
  };
  for (const Case& c : kCases)
    EXPECT_EQ(DayOfWeek(c.date), c.weekday) << testing::PrintToString(c.date);
}

// The result is 0 for equal dates, 1 when a is later and 2 when b is later. The padding blank
// sorts before the digits, which lets text keys follow the order of the numbers.
TEST(CompareDatesTest, OrdersByKeysWithNoDateFirst) {
  struct Case {
    DateRec a, b;
    int16_t result;
  };
  constexpr Case kCases[] = {
      {D(1990, 5, 7), D(1990, 12, 1), 2},   // " 5" sorts before "12"
      {D(1991, 1, 1), D(1990, 12, 31), 1}, {D(1990, 5, 7), D(1990, 5, 7), 0},
      {NullDate, D(1990, 1, 1), 2},        {D(1990, 1, 1), NullDate, 1},
      {D(999, 12, 31), D(1000, 1, 1), 2},   // " 999" sorts before "1000"
      {D(1990, 1, 9), D(1990, 1, 10), 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CompareDates(c.a, c.b), c.result)
        << testing::PrintToString(c.a) << " against " << testing::PrintToString(c.b);
  }
}

// Each unequal pair differs in a single field, so a comparison that skipped that field would be
// caught.
TEST(SameDateTest, NeedsAllThreeFieldsEqual) {
  EXPECT_TRUE(SameDate(D(1990, 5, 7), D(1990, 5, 7)));
  EXPECT_FALSE(SameDate(D(1990, 5, 7), D(1991, 5, 7)));
  EXPECT_FALSE(SameDate(D(1990, 5, 7), D(1990, 6, 7)));
  EXPECT_FALSE(SameDate(D(1990, 5, 7), D(1990, 5, 8)));
  EXPECT_TRUE(SameDate(NullDate, D(0, 0, 0)));
}

using TodayTest = ConsoleTest;

// The backend's date is set first, so the result does not depend on the day of the run.
TEST_F(TodayTest, TakesTheSystemDate) {
  backend_.SetDate(SystemDate{2031, 2, 9});
  DateRec d = NullDate;
  Today(d);
  EXPECT_EQ(d, D(2031, 2, 9));
}

}   // namespace
