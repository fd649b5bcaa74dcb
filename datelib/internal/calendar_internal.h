// Internal to the date library: not part of datelib/datelib.h.
#pragma once

#include <cstdint>

#include "datelib/date_record.h"

namespace quarnelbrook::detail {

// The weekday of `d`, 0 = Sunday .. 6 = Saturday, the numbering of DayName.
// Always 0..6, whatever the record holds.
int16_t DayOfWeek(DateRec d);

// True for a record that is a date of the years 1..9999: month 1..12 and a
// day within that month.
bool IsValidDate(DateRec d);

// The days of `month` (1..12) in `year`: 28..31.
int16_t DaysInMonth(int16_t year, int16_t month);

// Leap-year rule for years beyond 16 bits, which carried months can reach.
constexpr bool IsLeap(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The whole years a month outside 1..12 carries into the year: 0 for 1..12,
// 1 for 13..24, -1 for -11..0, and so on.
constexpr int32_t CarriedYears(int32_t month) {
  const int32_t months = month - 1;   // counted from January
  return months >= 0 ? months / 12 : -((11 - months) / 12);
}

// The day a record names, read as a calendar reads it: months past December
// run on into the next years (and before January into the earlier ones),
// days past the month's end into the next months, day 0 is the day before
// the first. Held in 32 bits so that no record overflows it.
struct DayCount {
  int32_t year;
  int32_t day_of_year;   // from 1 January of `year`; may lie outside the year
};

// NullDate gives (0, 0), day 0 of the year 0.
DayCount CountDay(DateRec d);

// Days from 1 January of year 0 to 1 January of `year`, negative before it.
int32_t DaysBeforeYear(int32_t year);

}   // namespace quarnelbrook::detail
