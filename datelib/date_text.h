// The fixed-width texts of a date: short form, day-of-year form and long
// form. Numbers stand right-aligned with blanks in front, never zeros; a
// number longer than its positions keeps its first digits.
#pragma once

#include <cstdint>
#include <string>

#include "datelib/date_record.h"

namespace quarnelbrook {

// The short form "mm/dd/yyyy", always 10 characters: month and day in 2
// positions, the year in 4. NullDate gives "MM/DD/YYYY".
std::string DateText(DateRec d);

// Writes DateText(d) at column, row in the current colours; the cursor is
// left behind the text.
void ShowDateAt(DateRec d, uint8_t column, uint8_t row);

// The day-of-year form "yyyy/ddd", always 8 characters. (0, 0) gives
// "YYYY/DDD".
std::string JulianText(JulianDate j);

// The length of every long form: "Wednesday, September 30, yyyy" fills it
// exactly.
inline constexpr uint8_t LongDateLength = 29;

// The long form, for instance "Monday, May 7, 1990", padded with blanks to
// exactly LongDateLength characters and cut there; day and year without
// blanks. NullDate gives "No Date" and 22 blanks.
std::string LongDateText(DateRec d);

}   // namespace quarnelbrook
