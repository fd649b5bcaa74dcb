// The independent calendar the date library is checked against: <chrono>.
#pragma once

#include <chrono>

#include "datelib/date_record.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace oracle {

using std::chrono::sys_days;

inline DateRec ToDateRec(sys_days day) {
  const std::chrono::year_month_day ymd{day};
  return DateRec{static_cast<int16_t>(int{ymd.year()}), static_cast<int16_t>(unsigned{ymd.month()}),
                 static_cast<int16_t>(unsigned{ymd.day()})};
}

// The day a valid record names.
inline sys_days ToSysDays(DateRec d) {
  using namespace std::chrono;
  return sys_days{year{d.Year} / month{static_cast<unsigned>(d.Month)} /
                  day{static_cast<unsigned>(d.Day)}};
}

// The day any record names when months past December run into the next
// years and days past the month's end into the next months (day 0 is the
// day before the first). The year after carrying must stay within chrono's.
inline sys_days NamedDay(DateRec d) {
  using namespace std::chrono;
  const year_month first_month = year{d.Year} / January + months{d.Month - 1};
  return sys_days{first_month / 1d} + days{d.Day - 1};
}

}   // namespace oracle
