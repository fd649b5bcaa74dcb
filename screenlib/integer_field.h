// The field editor for a 16-bit whole number.
#pragma once

#include <cstdint>

namespace quarnelbrook {

// Edits a whole number in a field of `width` cells (1-5) at column x, row y,
// until a key of TerminatorKeys ends it. The field shows the number
// left-aligned with "_" behind it and the cursor behind its last digit; a
// minus sign may stand first, digits fill the field, and a five-digit text
// above 32767 is refused. Moves FieldNo by the terminator (Esc included),
// stores the number the field holds (empty or "-" alone give 0) and leaves
// it right-aligned in the field. Refused keys click and change nothing.
//
// Values outside what the width can hold (below -9999, or longer than the
// width) are cleared with a beep at the start, so the field gives back 0
// unless typed into. Widths above 5 count as 5; a field running past column
// 80 ends at column 80; a field of no cells takes no typing, writes nothing
// and gives 0.
void EditInteger(int16_t& value, uint8_t width, uint8_t x, uint8_t y);

}   // namespace quarnelbrook
