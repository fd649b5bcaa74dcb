// The wait for what the terminal sends, and the wake-up that ends it: a
// signal handler asks for a redraw (a resize, a return from a stop), and a
// read waiting for a key, or about to, returns at once, however near the
// read the signal came.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quarnelbrook::detail {

// Opens the wake pipe, and the terminal on standard input once more as a
// file of the program's own for reading keys (standard input's file is the
// shell's too, and must not be left non-blocking); where that cannot be
// opened the keys are read from standard input. False when there is no
// pipe. Once, as the session starts.
bool OpenKeyInput();

// Readable when a signal asked for the whole screen to be drawn again; -1
// before OpenKeyInput.
int WakeDescriptor();

// The file the keys are read from: the program's own, or standard input.
int KeyDescriptor();

// What ReadKeys returns when `timeout_ms` passed with nothing sent.
inline constexpr ssize_t kNoKeysInTime = -2;

// Waits for what the terminal sends, up to `timeout_ms` (-1: as long as it
// takes), and reads it into `bytes`: how many bytes came; 0 when a wake-up
// ended the wait first, or when only a wake-up is waiting; kNoKeysInTime;
// -1 when the terminal is gone. The caller looks for a redraw request
// before each call. With a file of its own and no time limit this is the
// one call to the system the wait takes; a wake-up then makes that read
// return, wherever the signal came.
ssize_t ReadKeys(char* bytes, size_t size, int timeout_ms = -1);

// Asks for a redraw and wakes the reader. Async-signal-safe; errno is the
// caller's to keep.
void RequestRedraw();

// True once per such request since the last call; empties the wake pipe.
bool TakeRedrawRequest();

}   // namespace quarnelbrook::detail
