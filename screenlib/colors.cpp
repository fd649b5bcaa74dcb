/*
 * Passes two global colour numbers to the console; each colour switch reads them afresh, so
 * assigning a global changes nothing until one of these functions runs.
 */
#include "screenlib/colors.h"

#include "console/console.h"

namespace quarnelbrook {

int16_t ScreenBackground = 0;
int16_t ScreenForeground = 7;

namespace {

// Only the low byte of a colour number reaches the console.
uint8_t LowByte(int value) {
  return static_cast<uint8_t>(value & 0xFF);
}

}   // namespace

bool IsMonochrome() {
  return GetVideoMode() == 7;
}

void ReverseVideo() {
  SetTextColor(LowByte(ScreenBackground));
  SetTextBackground(LowByte(ScreenForeground));
}

void NormalVideo() {
  SetTextColor(LowByte(ScreenForeground));
  SetTextBackground(LowByte(ScreenBackground));
}

void Emphasize() {
  // Foreground 7 is sent as 15, and 12 as 4. The global keeps its value, which lets EndEmphasis
  // restore it.
  const bool dim = ScreenForeground >= 0 && ScreenForeground <= 7;
  SetTextColor(LowByte(dim ? ScreenForeground + 8 : ScreenForeground - 8));
}

void EndEmphasis() {
  SetTextColor(LowByte(ScreenForeground));
}

void ApplyColors() {
  SetTextBackground(LowByte(ScreenBackground));
  SetBorderColor(LowByte(ScreenBackground));
  SetTextColor(LowByte(ScreenForeground));
}

}   // namespace quarnelbrook
