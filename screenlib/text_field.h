// The field editor for free text.
#pragma once

#include <cstdint>
#include <string>

namespace quarnelbrook {

// Edits the caller's text in place in a field of maxLength cells (at most
// 80) at column x, row y, until a key of TerminatorKeys ends it. The field
// shows the text with "_" behind it and the cursor behind its last
// character; printable characters (32-126) go in at the cursor while the
// text is shorter than maxLength. Moves FieldNo by the terminator (Esc
// included) and leaves the text in the field with blanks behind it.
// Refused keys click and change nothing.
//
// A text longer than the field is cut to the field's length at the start.
// A maxLength above 80 counts as 80, a field running past column 80 ends at
// column 80, and a field of no cells takes no typing and writes nothing.
void EditText(std::string& text, uint8_t maxLength, uint8_t x, uint8_t y);

}   // namespace quarnelbrook
