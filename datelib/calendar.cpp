#include "datelib/calendar.h"

#include <cmath>
#include <string>

#include "console/console.h"
#include "datelib/internal/calendar_internal.h"

namespace quarnelbrook {

using detail::CountDay;
using detail::DayCount;
using detail::DaysBeforeYear;
using detail::IsLeap;

namespace {

constexpr int32_t FloorDiv(int32_t a, int32_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr int32_t YearLength(int32_t year) {
  return IsLeap(year) ? 366 : 365;
}

// The date of day `n` of `year`, where `n` may run past either end of the
// year into its neighbours. The year is stored in 16 bits, so one beyond
// 32767 wraps round.
DateRec DateOfDay(int32_t year, int32_t n) {
  while (n < 1) n += YearLength(--year);   // at most about 90 passes for 16-bit inputs
  while (n > YearLength(year)) n -= YearLength(year++);
  const bool leap = IsLeap(year);
  const int32_t common = leap && n > 59 ? n - 1 : n;   // 1..365, 29 February folded onto 28
  int month = 1;
  while (month < 12 && common > DaysBeforeMonth[month + 1]) ++month;
  int32_t day = common - DaysBeforeMonth[month];
  if (leap && n == 60) ++day;   // 28 February back to 29
  return DateRec{static_cast<int16_t>(year), static_cast<int16_t>(month),
                 static_cast<int16_t>(day)};
}

// The 8-character sort key of a date: the year in 4 positions, month and
// day in 2, each right-aligned with blanks and cut to its width.
struct KeyPart {
  int16_t DateRec::*field;
  uint8_t width;
};
constexpr KeyPart kSortKey[] = {{&DateRec::Year, 4}, {&DateRec::Month, 2}, {&DateRec::Day, 2}};

}   // namespace

namespace detail {

bool IsValidDate(DateRec d) {
  if (d.Year < 1 || d.Year > 9999 || d.Month < 1 || d.Month > 12 || d.Day < 1) return false;
  return d.Day <= DaysInMonth(d.Year, d.Month);
}

int16_t DaysInMonth(int16_t year, int16_t month) {
  const int leap_day = month == 2 && IsLeap(year) ? 1 : 0;
  return static_cast<int16_t>(DaysBeforeMonth[month + 1] - DaysBeforeMonth[month] + leap_day);
}

DayCount CountDay(DateRec d) {
  if (SameDate(d, NullDate)) return {0, 0};
  const int32_t carried = detail::CarriedYears(d.Month);   // -2731..2730
  const int32_t month = d.Month - 12 * carried;            // 1..12
  const int32_t year = d.Year + carried;
  const int32_t leap_day = IsLeap(year) && month > 2 ? 1 : 0;
  return {year, DaysBeforeMonth[month] + d.Day + leap_day};
}

int32_t DaysBeforeYear(int32_t year) {
  // Leap years among 1..y for y >= 0, minus those among y+1..0 for y < 0.
  auto leaps_through = [](int32_t y) {
    return FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
  };
  return 365 * year + leaps_through(year - 1) - leaps_through(-1);   // |result| < 2^24
}

}   // namespace detail

bool IsLeapYear(int16_t year) {
  return IsLeap(year);
}

bool SameDate(DateRec a, DateRec b) {
  return a.Month == b.Month && a.Day == b.Day && a.Year == b.Year;
}

int16_t CompareDates(DateRec a, DateRec b) {
  // Every part of the key has a fixed width, so comparing the keys whole is
  // comparing their parts in turn; equal numbers give equal parts.
  for (const KeyPart& part : kSortKey) {
    if (a.*part.field == b.*part.field) continue;
    const std::string text_a = IntToText(a.*part.field, part.width, part.width);
    const std::string text_b = IntToText(b.*part.field, part.width, part.width);
    const int order = text_a.compare(text_b);   // by character code: blank, minus, digits
    if (order > 0) return 1;
    if (order < 0) return 2;
  }
  return 0;
}

void DateToJulian(DateRec d, JulianDate& j) {
  const DayCount count = CountDay(d);
  j.Year = static_cast<int16_t>(count.year);
  j.DayOfYear = static_cast<int16_t>(count.day_of_year);   // 16 bits, as the field holds it
}

void JulianToDate(JulianDate j, DateRec& d) {
  if (j.Year == 0 && j.DayOfYear == 0) {
    d = NullDate;
    return;
  }
  d = DateOfDay(j.Year, j.DayOfYear);
}

void NextDay(DateRec& d) {
  const DayCount count = CountDay(d);
  d = DateOfDay(count.year, count.day_of_year + 1);
}

void PreviousDay(DateRec& d) {
  // No date, day 0 of the year 0, steps back as if it were 1 January.
  const DayCount count = SameDate(d, NullDate) ? DayCount{0, 1} : CountDay(d);
  d = DateOfDay(count.year, count.day_of_year - 1);
}

double DaysBetween(DateRec a, DateRec b) {
  // Leap years are counted in closed form rather than visited one by one;
  // the property tests hold the two to the same results.
  const DayCount from = CountDay(a);
  const DayCount to = CountDay(b);
  const int32_t days = (DaysBeforeYear(to.year) + to.day_of_year) -
                       (DaysBeforeYear(from.year) + from.day_of_year);   // |days| < 2^25
  return static_cast<double>(days);
}

int32_t MonthsBetween(DateRec a, DateRec b) {
  const double months = (DaysBetween(a, b) + 1.0) / 30.4167;
  return static_cast<int32_t>(std::round(months));   // std::round takes halves away from zero
}

void Today(DateRec& d) {
  const SystemDate today = GetSystemDate();
  d.Year = static_cast<int16_t>(today.year);
  d.Month = today.month;
  d.Day = today.day;
}

}   // namespace quarnelbrook
