// The standard sounds.
#pragma once

#include <cstdint>

namespace quarnelbrook {

// Writes the bell character, which sounds the console's bell.
void Beep();

// Sounds the speaker at `hz` for `ms` milliseconds, then silences it.
void Tone(uint16_t hz, uint16_t ms);

// The signal for a key that is not accepted: 50 Hz for 100 ms.
void Click();

}   // namespace quarnelbrook
