#include <cstdint>

#include "datelib/internal/calendar_internal.h"

namespace quarnelbrook {

namespace {

// Counts months from March, January and February closing the year before,
// so the leap day falls at the end of the counted year.
int16_t CongruenceWeekday(DateRec d) {
  const int16_t m =
      static_cast<int16_t>(d.Month > 2 ? d.Month - 2 : d.Month + 10);          // 1..12, March = 1
  const int16_t y = static_cast<int16_t>(d.Month > 2 ? d.Year : d.Year - 1);   // 0..9999
  const int16_t c = static_cast<int16_t>(y / 100);                             // century, 0..99
  const int16_t r = static_cast<int16_t>(y % 100);                             // year in it, 0..99
  const int16_t s = static_cast<int16_t>((d.Day - 1) + (13 * m - 1) / 5 + (5 * r) / 4 + c / 4 -
                                         2 * c + 1);   // -195..209
  const int16_t w = static_cast<int16_t>(s % 7);       // -6..6
  return static_cast<int16_t>(w < 0 ? w + 7 : w);
}

// The weekday of the day any record names, from its day count: 1 January of
// the year 0 was a Saturday.
int16_t CountedWeekday(DateRec d) {
  const detail::DayCount count = detail::CountDay(d);
  const int32_t days = detail::DaysBeforeYear(count.year) + count.day_of_year + 5;
  const int32_t w = days % 7;   // -6..6
  return static_cast<int16_t>(w < 0 ? w + 7 : w);
}

}   // namespace

int16_t detail::DayOfWeek(DateRec d) {
  // The congruence is known good for the dates of the years 1..9999; any
  // other record takes the weekday of the day it names.
  return detail::IsValidDate(d) ? CongruenceWeekday(d) : CountedWeekday(d);
}

}   // namespace quarnelbrook
