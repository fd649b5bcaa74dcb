// The field editor for a real number in fixed-point form.
#pragma once

#include <cstdint>

namespace quarnelbrook {

// Edits a real number in a field of `width` cells (at most 21) at column x,
// row y, shown at the end with `decimals` decimals (fewer than width), until
// a key of TerminatorKeys ends it. The text may hold a leading minus sign,
// at most width - decimals - 1 characters in front of the point and at most
// `decimals` digits behind it. A refused digit or minus sign clicks; a
// refused point is silent. A text that breaks those limits before a key is
// read (a value too large for the field, or the point deleted between two
// full parts) is cleared with a beep. Moves FieldNo by the terminator (Esc
// included), stores the number the text gives (empty, ".", "-" and "-."
// give 0) and leaves it right-aligned with `decimals` decimals.
//
// The field writes only its own cells: a value too long for it is shown cut
// to the field before it is cleared. Widths above 21 count as 21; decimals
// that leave no room for the point and one integer cell count as 0, so the
// field takes whole numbers; a field running past column 80 ends at column
// 80, and a field of no cells takes no typing, writes nothing and gives 0.
void EditReal(double& value, uint8_t width, uint8_t decimals, uint8_t x, uint8_t y);

}   // namespace quarnelbrook
