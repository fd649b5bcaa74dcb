// The calendar arithmetic against <chrono>, an independent calendar: every
// day of the years 1..9999, and a large seeded sample of pairs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "datelib/calendar.h"
#include "datelib/internal/calendar_internal.h"
#include "tests/datelib/date_matchers.h"
#include "tests/datelib/days_year_by_year.h"
#include "tests/datelib/oracle.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using namespace std::chrono;
using oracle::DaysBetweenYearByYear;
using oracle::ToDateRec;
using oracle::ToSysDays;

constexpr sys_days kFirstDay{year{1} / January / 1};
constexpr sys_days kLastDay{year{9999} / December / 31};

// Every day from 1 January of the year 1 (the weekday rule is claimed from
// there, which covers the 1563 on that the program uses) to 31 December 9999,
// and the first day after it.
TEST(CalendarPropertyTest, EveryDayAgreesWithChrono) {
  const sys_days anchor{year{1563} / January / 1};
  const DateRec anchor_date{1563, 1, 1};
  // Each day is checked against chrono's calendar and against the day
  // before it, so chrono converts every day once.
  DateRec before = ToDateRec(kFirstDay - days{1});
  int16_t day_of_year = 0;
  int failures = 0;
  for (sys_days day = kFirstDay; day <= kLastDay + days{1} && failures < 10; day += days{1}) {
    const DateRec d = ToDateRec(day);
    day_of_year = d.Month == 1 && d.Day == 1 ? 1 : static_cast<int16_t>(day_of_year + 1);

    JulianDate j{};
    DateToJulian(d, j);
    DateRec back{};
    JulianToDate(j, back);
    DateRec next = before;
    NextDay(next);
    DateRec previous = d;
    PreviousDay(previous);

    const bool ok = DayOfWeek(d) == static_cast<int16_t>(weekday{day}.c_encoding()) &&
                    j == JulianDate{d.Year, day_of_year} && back == d && next == d &&
                    previous == before &&
                    DaysBetween(anchor_date, d) == static_cast<double>((day - anchor).count());
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "disagrees with chrono on " << testing::PrintToString(d) << ": weekday "
                    << DayOfWeek(d) << ", julian " << testing::PrintToString(j) << ", back "
                    << testing::PrintToString(back) << ", next of the day before "
                    << testing::PrintToString(next) << ", previous "
                    << testing::PrintToString(previous) << ", days from 1563 "
                    << DaysBetween(anchor_date, d);
    }
    before = d;
  }
  EXPECT_EQ(before, (DateRec{10000, 1, 1}));   // the loop reached one day past the range
}

TEST(CalendarPropertyTest, RandomPairsGiveTheDayDifferenceAndTheOrder) {
  std::mt19937_64 random(20240507);
  std::uniform_int_distribution<int> pick(0, (kLastDay - kFirstDay).count());
  int failures = 0;
  for (int i = 0; i < 500'000 && failures < 10; ++i) {
    const sys_days day_a = kFirstDay + days{pick(random)};
    // Every fourth pair lies within a few weeks, where the order turns on
    // the month and the day.
    const sys_days day_b =
        i % 4 == 0 ? day_a + days{pick(random) % 61 - 30} : kFirstDay + days{pick(random)};
    if (day_b < kFirstDay || day_b > kLastDay) continue;
    const DateRec a = ToDateRec(day_a);
    const DateRec b = ToDateRec(day_b);
    const int16_t order = day_a == day_b ? 0 : day_a > day_b ? 1 : 2;
    const double between = DaysBetween(a, b);
    const int16_t compared = CompareDates(a, b);
    if (between != static_cast<double>((day_b - day_a).count()) || compared != order) {
      ++failures;
      ADD_FAILURE() << testing::PrintToString(a) << " to " << testing::PrintToString(b) << ": days "
                    << between << ", compared " << compared;
    }
  }
}

TEST(CalendarPropertyTest, ClosedFormLeapCountMatchesVisitingEveryYear) {
  std::mt19937_64 random(1563);
  std::uniform_int_distribution<int> pick(0, (kLastDay - kFirstDay).count());
  auto date_or_none = [&](int i) {   // no date now and then: it counts as day 0 of year 0
    return i % 97 == 0 ? NullDate : ToDateRec(kFirstDay + days{pick(random)});
  };
  int failures = 0;
  for (int i = 0; i < 20'000 && failures < 10; ++i) {
    const DateRec a = date_or_none(i);
    const DateRec b = date_or_none(i / 3);
    if (DaysBetween(a, b) != DaysBetweenYearByYear(a, b)) {
      ++failures;
      ADD_FAILURE() << testing::PrintToString(a) << " to " << testing::PrintToString(b) << ": "
                    << DaysBetween(a, b) << " against " << DaysBetweenYearByYear(a, b);
    }
  }
  // Each year against the next, and the whole range at once.
  for (int16_t y = 1; y <= 9999; ++y) {
    const DateRec start{y, 1, 1}, end{static_cast<int16_t>(y + 1), 1, 1};
    ASSERT_EQ(DaysBetween(start, end), DaysBetweenYearByYear(start, end)) << y;
  }
  const DateRec first{1, 1, 1}, last{9999, 12, 31};
  EXPECT_EQ(DaysBetween(first, last), DaysBetweenYearByYear(first, last));
  EXPECT_EQ(DaysBetween(last, first), DaysBetweenYearByYear(last, first));
}

}   // namespace
