// Calendar arithmetic on the Gregorian calendar, applied to every year alike.
// Plain functions: no state, no screen output, no errors reported.
//
// The arithmetic is meant for NullDate and valid dates (month 1..12, a day
// within that month, year 1..9999). Any other record still gives a defined
// result without leaving a table; docs/behaviour.md says which.
#pragma once

#include <cstdint>

#include "datelib/date_record.h"

namespace quarnelbrook {

// True when `year` is divisible by 4 and not by 100, or by 400. Any year,
// negative ones too; year 0 is a leap year.
bool IsLeapYear(int16_t year);

// True when the two dates agree in year, month and day.
bool SameDate(DateRec a, DateRec b);

// Orders two dates by their 8-character keys (year in 4 positions, month and
// day in 2, right-aligned with blanks): 0 equal, 1 `a` is later, 2 `b` is
// later. Calendar order for years 0..9999; NullDate sorts before them all.
int16_t CompareDates(DateRec a, DateRec b);

// Sets `j` to the year of `d` and its day of the year; NullDate gives (0, 0).
void DateToJulian(DateRec d, JulianDate& j);

// Sets `d` to the date of day `j.DayOfYear` of year `j.Year`; (0, 0) gives
// NullDate.
void JulianToDate(JulianDate j, DateRec& d);

// Moves `d` one day forward, across month and year ends. NullDate becomes
// 1 January of the year 0.
void NextDay(DateRec& d);

// Moves `d` one day back, across month and year ends.
void PreviousDay(DateRec& d);

// The number of days from `a` to `b`: positive when `b` is later, 0 for the
// same date. Always a whole number.
double DaysBetween(DateRec a, DateRec b);

// The months from `a` to `b`: (DaysBetween + 1) / 30.4167, rounded to the
// nearest whole number, halves away from zero.
int32_t MonthsBetween(DateRec a, DateRec b);

// Sets `d` to the operating system's date today.
void Today(DateRec& d);

}   // namespace quarnelbrook
