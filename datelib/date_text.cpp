/*
 * Builds the texts of a date record and writes the short one to the screen. The no-date value is
 * caught before any number is formatted and gives a placeholder as wide as a real date. The long
 * form alone needs a weekday and a month name.
 */
#include "datelib/date_text.h"

#include <string>

#include "console/console.h"
#include "datelib/calendar.h"
#include "datelib/internal/calendar_internal.h"
#include "screenlib/screen_output.h"
#include "screenlib/text_ops.h"

namespace quarnelbrook {

namespace {

std::string TrimmedIntText(int32_t value, uint8_t width) {
  return RemoveChar(IntToText(value, width), ' ');
}

}   // namespace

std::string DateText(DateRec d) {
  if (SameDate(d, NullDate)) return "MM/DD/YYYY";
  return IntToText(d.Month, 2, 2) + "/" + IntToText(d.Day, 2, 2) + "/" + IntToText(d.Year, 4, 4);
}

void ShowDateAt(DateRec d, uint8_t column, uint8_t row) {
  WriteAt(DateText(d), column, row);
}

std::string JulianText(JulianDate j) {
  if (j.Year == 0 && j.DayOfYear == 0) return "YYYY/DDD";
  return IntToText(j.Year, 4, 4) + "/" + IntToText(j.DayOfYear, 3, 3);
}

std::string LongDateText(DateRec d) {
  if (SameDate(d, NullDate)) return PadRight("No Date", ' ', LongDateLength);
  // A month outside 1..12 has no name; the record is read as the arithmetic
  // reads it, with the surplus months carried into the year.
  if (d.Month < 1 || d.Month > 12) {
    // Month 14 of 1990 carries 1 year and becomes month 2 of 1991, which keeps the index into
    // MonthName within 1..12.
    const int32_t carried = detail::CarriedYears(d.Month);
    d.Year = static_cast<int16_t>(d.Year + carried);
    d.Month = static_cast<int16_t>(d.Month - 12 * carried);
  }
  std::string text = std::string(DayName[detail::DayOfWeek(d)]) + "day, " +
                     std::string(MonthName[d.Month]) + " " + TrimmedIntText(d.Day, 2) + ", " +
                     TrimmedIntText(d.Year, 4);
  // "Monday, May 7, 1990" has 19 characters and gets 10 blanks; the cut is for longer numbers.
  if (text.size() > LongDateLength) text.resize(LongDateLength);
  return PadRight(text, ' ', LongDateLength);
}

}   // namespace quarnelbrook
