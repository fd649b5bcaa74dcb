// The day count between two dates the long way round: the years visited one
// by one with 16-bit differences, where DaysBetween counts the leap years in
// closed form. The property tests hold the two to the same results; the date
// benchmark shows what the closed form saves.
#pragma once

#include <cstdint>

#include "datelib/calendar.h"

namespace oracle {

inline double DaysBetweenYearByYear(quarnelbrook::DateRec a, quarnelbrook::DateRec b) {
  using quarnelbrook::IsLeapYear;
  quarnelbrook::JulianDate ja{}, jb{};
  quarnelbrook::DateToJulian(a, ja);
  quarnelbrook::DateToJulian(b, jb);
  int leap_days = 0;
  for (int16_t y = a.Year; y < b.Year; ++y) leap_days += IsLeapYear(y);
  for (int16_t y = b.Year; y < a.Year; ++y) leap_days -= IsLeapYear(y);
  const int16_t years = static_cast<int16_t>(jb.Year - ja.Year);
  const int16_t days = static_cast<int16_t>(jb.DayOfYear - ja.DayOfYear);
  return years * 365.0 + days + leap_days;
}

}   // namespace oracle
