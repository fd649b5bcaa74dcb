// The field editor for a yes/no value.
#pragma once

#include <cstdint>

namespace quarnelbrook {

// Shows the value ("YES", "NO " or "___") in the three cells at column x,
// row y and waits on the first cell. Y or y stores 1, N or n stores 0, and
// either leaves the field as Down does. A terminator leaves it with the
// value kept, except that Enter, Down and page forward click while the value
// is Unanswered. Nothing is echoed while it waits; on the way out the field
// shows the value. FieldNo moves once. Other keys click.
//
// The field is always three cells: placed at columns 79 or 80 its text
// wraps onto the next row as any write does.
void EditYesNo(uint8_t& value, uint8_t x, uint8_t y);

}   // namespace quarnelbrook
