// The Linux console's speaker: a tone at a pitch, where the terminal is such
// a console. Elsewhere there is none and the caller rings the bell instead.
#pragma once

#include <cstdint>

namespace quarnelbrook::detail {

// Whether the terminal on standard output has a speaker; asked once, at the
// start.
bool ProbeSpeaker();

// Sounds `hz` until StopSpeaker. False when there is no speaker to sound.
bool StartSpeaker(uint16_t hz);

// Async-signal-safe: the restore in a signal handler calls it too.
void StopSpeaker();

}   // namespace quarnelbrook::detail
