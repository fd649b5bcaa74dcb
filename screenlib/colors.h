// The screen's colour scheme and the switches between normal, reverse and
// emphasized text. The colours go to the console as their low byte.
#pragma once

#include <cstdint>

namespace quarnelbrook {

extern int16_t ScreenBackground;   // 0-7
extern int16_t ScreenForeground;   // 0-15

// True when the display is in monochrome text mode (video mode 7).
bool IsMonochrome();

// Text in the background colour on the text colour. The console keeps 8
// backgrounds, so a bright text colour shows as its dim form behind.
void ReverseVideo();

// Text colour on background colour.
void NormalVideo();

// Switches the text colour between its dim and bright form (0-7 gain 8,
// the others lose 8); the background stays.
void Emphasize();

// Text colour back to ScreenForeground; the background stays.
void EndEmphasis();

// Background, border and text colour from the two globals. Redraws nothing:
// the colours apply to what is cleared or written next.
void ApplyColors();

}   // namespace quarnelbrook
