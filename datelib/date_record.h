// The date record shared by every date operation, the no-date value and the
// library's constant tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnelbrook {

// A calendar date. All three fields 0 means no date (NullDate).
struct DateRec {
  int16_t Year;    // in full: 1990, not 90
  int16_t Month;   // 1 = January .. 12 = December
  int16_t Day;     // day of the month, from 1
};

// No date. Copy it to clear a date; compare with it (SameDate) to test for one.
inline constexpr DateRec NullDate{0, 0, 0};

// A year and a day within it; (0, 0) stands for no date.
struct JulianDate {
  int16_t Year;
  int16_t DayOfYear;   // 1 = 1 January .. 365, or 366 in a leap year
};

// Days of a common year before the first of month m, for m 1..13; entry 13
// is the length of the year. Entry 0 only pads the table so that the month
// is the index.
inline constexpr int16_t DaysBeforeMonth[14] = {
    0,                                                         // unused
    0,   31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334,   // January .. December
    365,                                                       // the whole year
};

// Weekday names without their last three letters ("day" follows), 0 = Sunday.
inline constexpr std::string_view DayName[7] = {
    "Sun", "Mon", "Tues", "Wednes", "Thurs", "Fri", "Satur",
};

// Month names for months 1..12; entry 0 only pads the table.
inline constexpr std::string_view MonthName[13] = {
    "",   // unused
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

}   // namespace quarnelbrook
