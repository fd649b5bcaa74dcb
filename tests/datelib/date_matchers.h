// Writing, comparing and printing dates in test expectations.
#pragma once

#include <cstdint>
#include <ostream>

#include "datelib/date_record.h"

using namespace quarnelbrook;

// A record written year first, as the tables read.
constexpr DateRec D(int16_t year, int16_t month, int16_t day) {
  return DateRec{year, month, day};
}

// In the library's namespace, where the comparisons and printers look.
namespace quarnelbrook {

inline bool operator==(const DateRec& a, const DateRec& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}
inline bool operator==(const JulianDate& a, const JulianDate& b) {
  return a.Year == b.Year && a.DayOfYear == b.DayOfYear;
}
inline void PrintTo(const DateRec& d, std::ostream* os) {
  *os << "{year " << d.Year << ", month " << d.Month << ", day " << d.Day << "}";
}
inline void PrintTo(const JulianDate& j, std::ostream* os) {
  *os << "{year " << j.Year << ", day of year " << j.DayOfYear << "}";
}

}   // namespace quarnelbrook
