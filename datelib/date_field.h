// The date field: a date typed into a month/day/year mask.
#pragma once

#include <cstdint>

#include "datelib/date_record.h"

namespace quarnelbrook {

// Edits `date` in a field of 10 cells at column, row, until a field or page
// key ends it. The digits go into the mask "__/__/____" and each slash
// appears with the second digit before it; Backspace and Left take back a
// digit (and the slash behind it), ^Y empties the field; Home, End, Right
// and Del do nothing. A year of 0..79 counts as 20xx and 80..99 as 19xx.
//
// Leaving forward (Enter, Down, page forward) with an impossible month or
// day shows "INVALID MONTH" or "INVALID DAY" on row 23 and edits the field
// again with the cursor where it was. Leaving backward (Up, page back) or by
// Esc turns such a date into NullDate without a message.
//
// On return FieldNo has been moved by the key that ended the field, `date`
// is NullDate or a valid date, and the field shows DateText(date). A
// starting date of the years -99..-1, whose text cannot be read back, ends
// the program with "** CONVERSION ERROR " and the position at the cursor.
void EditDate(DateRec& date, uint8_t column, uint8_t row);

}   // namespace quarnelbrook
