// The two navigation counters and their marks: the whole protocol between a
// screen and its field editors.
#pragma once

#include <cstdint>

namespace quarnelbrook {

// Number of the field being edited on the current screen, from 1; also
// carries the marks below.
extern int16_t FieldNo;
// Number of the current screen of a sequence, from 1; also carries
// EscapeMark.
extern int16_t ScreenNo;

inline constexpr int16_t EscapeMark = 32767;   // the user cancelled
inline constexpr int16_t PageDownMark = 999;   // forward to the next screen
inline constexpr int16_t PageUpMark = -999;    // back to the previous screen

// Moves FieldNo by a terminating command: Enter and Down +1, Up -1, page
// forward PageDownMark, page back PageUpMark, Esc EscapeMark. Any other code
// leaves it alone. Counting wraps in 16 bits.
void MoveField(int16_t command);

// Called once after a screen's field loop: FieldNo 0 or below moves ScreenNo
// back one, EscapeMark puts EscapeMark into ScreenNo, anything else moves it
// on one.
void NextScreen();

}   // namespace quarnelbrook
