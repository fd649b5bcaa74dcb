// Records that are neither no date nor a valid date. The arithmetic reads
// them as a calendar would: surplus months run into the next years, surplus
// days into the next months, day 0 is the day before the first.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "datelib/calendar.h"
#include "datelib/internal/calendar_internal.h"
#include "tests/datelib/date_matchers.h"
#include "tests/datelib/oracle.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using namespace std::chrono;

TEST(BadDateTest, SurplusMonthsAndDaysCarryOver) {
  struct Case {
    DateRec bad;
    JulianDate julian;
    DateRec next, previous;
  };
  constexpr Case kCases[] = {
      {D(1990, 13, 1), {1991, 1}, D(1991, 1, 2), D(1990, 12, 31)},       // month 13: next January
      {D(1990, 0, 15), {1989, 349}, D(1989, 12, 16), D(1989, 12, 14)},   // month 0: December before
      {D(1990, -11, 1), {1989, 1}, D(1989, 1, 2), D(1988, 12, 31)},
      {D(1990, 5, 40), {1990, 160}, D(1990, 6, 10), D(1990, 6, 8)},   // 40 May is 9 June
      {D(1990, 1, 0), {1990, 0}, D(1990, 1, 1), D(1989, 12, 30)},     // day 0: the day before
      {D(1992, 2, 30), {1992, 61}, D(1992, 3, 2), D(1992, 2, 29)},
      {D(1990, 3, -5), {1990, 54}, D(1990, 2, 24), D(1990, 2, 22)},
      {D(-5, 3, 1), {-5, 60}, D(-5, 3, 2), D(-5, 2, 28)},   // year -5 is not leap
      {D(-4, 3, 1), {-4, 61}, D(-4, 3, 2), D(-4, 2, 29)},   // year -4 is
  };
  for (const Case& c : kCases) {
    JulianDate j{};
    DateToJulian(c.bad, j);
    EXPECT_EQ(j, c.julian) << testing::PrintToString(c.bad);
    DateRec next = c.bad, previous = c.bad;
    NextDay(next);
    PreviousDay(previous);
    EXPECT_EQ(next, c.next) << testing::PrintToString(c.bad);
    EXPECT_EQ(previous, c.previous) << testing::PrintToString(c.bad);
  }
}

TEST(BadDateTest, DaysOfTheYearOutsideItsLengthRunIntoTheNeighbours) {
  struct Case {
    JulianDate julian;
    DateRec date;
  };
  constexpr Case kCases[] = {
      {{1990, 0}, D(1989, 12, 31)},    {{1990, -365}, D(1988, 12, 31)},
      {{1990, 366}, D(1991, 1, 1)},    {{1990, 400}, D(1991, 2, 4)},
      {{1992, 367}, D(1993, 1, 1)},    {{0, -1}, D(-1, 12, 30)},
      {{1990, 32767}, D(2079, 9, 17)}, {{1990, -32768}, D(1900, 4, 14)},
  };
  for (const Case& c : kCases) {
    DateRec d{};
    JulianToDate(c.julian, d);
    EXPECT_EQ(d, c.date) << testing::PrintToString(c.julian);
  }
}

TEST(BadDateTest, SixteenBitFieldsWrapAtTheirEnds) {
  DateRec last{32767, 12, 31};
  NextDay(last);
  EXPECT_EQ(last, D(-32768, 1, 1));   // the year field cannot hold 32768
  JulianDate j{};
  DateToJulian(D(1990, 12, 32767), j);   // day of the year 33101 does not fit 16 bits
  EXPECT_EQ(j, (JulianDate{1990, static_cast<int16_t>(33101 - 65536)}));
  DateRec far = D(1990, 12, 32767);   // NextDay counts in 32 bits and is not caught by it
  NextDay(far);
  EXPECT_EQ(far, oracle::ToDateRec(oracle::NamedDay(D(1990, 12, 32767)) + days{1}));
}

TEST(BadDateTest, ComparisonsAndDifferencesUseTheDayNamed) {
  EXPECT_EQ(DaysBetween(D(1990, 2, 30), D(1990, 3, 2)), 0);
  EXPECT_EQ(DaysBetween(D(1990, 13, 1), D(1991, 1, 1)), 0);
  // The keys only sort; a minus sign (45) sorts between the blank and the digits.
  EXPECT_EQ(CompareDates(D(-5, 1, 1), D(5, 1, 1)), 1);   // "  -5" after "   5"
  EXPECT_EQ(CompareDates(D(1990, 13, 1), D(1990, 12, 1)), 1);
  EXPECT_EQ(DayOfWeek(D(1990, 13, 1)), DayOfWeek(D(1991, 1, 1)));
  EXPECT_EQ(MonthsBetween(D(1990, 1, 1), D(1990, 1, 366)), 12);
}

// Any record whose named day chrono can hold: the arithmetic gives chrono's
// answers for that day, and the dates it makes are real ones.
TEST(BadDateTest, RandomRecordsFollowTheCarriedReadingOfChrono) {
  std::mt19937_64 random(4031);
  std::uniform_int_distribution<int> any16(-32768, 32767);
  std::uniform_int_distribution<int> year_pick(-29000, 29000);   // room for the carries
  const DateRec anchor{2000, 1, 1};
  const sys_days anchor_day{year{2000} / January / 1};
  int failures = 0;
  for (int i = 0; i < 200'000 && failures < 10; ++i) {
    // Small surpluses half the time, where carries are one month or year.
    const bool near = i % 2 == 0;
    const DateRec bad{static_cast<int16_t>(year_pick(random)),
                      static_cast<int16_t>(near ? any16(random) % 15 : any16(random)),
                      static_cast<int16_t>(near ? any16(random) % 40 : any16(random))};
    if (SameDate(bad, NullDate)) continue;
    const sys_days named = oracle::NamedDay(bad);
    DateRec next = bad, previous = bad;
    NextDay(next);
    PreviousDay(previous);
    JulianDate j{};
    DateToJulian(bad, j);
    const bool ok = next == oracle::ToDateRec(named + days{1}) &&
                    previous == oracle::ToDateRec(named - days{1}) &&
                    DaysBetween(anchor, bad) == static_cast<double>((named - anchor_day).count()) &&
                    DayOfWeek(bad) == static_cast<int16_t>(weekday{named}.c_encoding());
    if (!ok) {
      ++failures;
      ADD_FAILURE() << testing::PrintToString(bad) << ": next " << testing::PrintToString(next)
                    << ", previous " << testing::PrintToString(previous) << ", days "
                    << DaysBetween(anchor, bad) << ", weekday " << DayOfWeek(bad);
    }
  }
}

TEST(BadDateTest, AnyJulianDateGivesARealDate) {
  std::mt19937_64 random(366);
  std::uniform_int_distribution<int> any16(-32768, 32767);
  std::uniform_int_distribution<int> year_pick(-32000, 32000);
  int failures = 0;
  for (int i = 0; i < 200'000 && failures < 10; ++i) {
    const JulianDate j{static_cast<int16_t>(year_pick(random)),
                       static_cast<int16_t>(any16(random))};
    if (j.Year == 0 && j.DayOfYear == 0) continue;
    DateRec d{};
    JulianToDate(j, d);
    const sys_days expected = sys_days{year{j.Year} / January / 1} + days{j.DayOfYear - 1};
    if (!(d == oracle::ToDateRec(expected))) {
      ++failures;
      ADD_FAILURE() << testing::PrintToString(j) << " gave " << testing::PrintToString(d);
    }
  }
}

// Over the whole 16-bit range, wraps included: every result stays in range.
TEST(BadDateTest, ExtremeRecordsStayInRange) {
  constexpr DateRec kLatest{32767, 32767, 32767};   // names the latest day of all
  constexpr int16_t kEdges[] = {-32768, -32767, -9999, -1,   0,     1,    12,
                                13,     31,     32,    9999, 32766, 32767};
  for (int16_t y : kEdges) {
    for (int16_t m : kEdges) {
      for (int16_t d : kEdges) {
        const DateRec bad{y, m, d};
        const int16_t weekday = DayOfWeek(bad);
        EXPECT_TRUE(weekday >= 0 && weekday <= 6) << testing::PrintToString(bad);
        DateRec moved = bad;
        NextDay(moved);
        EXPECT_TRUE(moved.Month >= 1 && moved.Month <= 12 && moved.Day >= 1 && moved.Day <= 31)
            << testing::PrintToString(bad);
        PreviousDay(moved);
        PreviousDay(moved);
        EXPECT_TRUE(moved.Month >= 1 && moved.Month <= 12 && moved.Day >= 1 && moved.Day <= 31)
            << testing::PrintToString(bad);
        const int16_t order = CompareDates(bad, NullDate);
        EXPECT_TRUE(order >= 0 && order <= 2);
        const double days = DaysBetween(bad, kLatest);
        EXPECT_TRUE(days == std::floor(days) && days >= 0) << testing::PrintToString(bad);
        EXPECT_GE(MonthsBetween(bad, kLatest), 0) << testing::PrintToString(bad);
      }
    }
  }
}

}   // namespace
