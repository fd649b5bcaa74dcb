// The tty the program runs on, taken over and given back: raw mode, the set-up
// and restore strings, and the signal handlers that put the terminal back on
// every way out. The only code of the terminal layer that runs in a signal
// handler; what it does there is async-signal-safe.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace quarnelbrook::detail {

// How long the way out waits for a terminal that takes nothing (stopped, or
// its window frozen) before it gives up on it.
inline constexpr int kGiveUpWaitMs = 250;

// Takes over the terminal on standard input and output: saves its modes,
// installs the signal handlers, switches to raw mode (TCSANOW: keys typed
// before the program was ready stay to be read) and sends the set-up string.
// False when the terminal's modes cannot be read or raw mode does not take;
// the caller then ends the program, which puts back whatever was changed.
bool StartTtySession();

// Puts the terminal back as it was, waiting for the terminal to take the
// restore string as long as it goes on taking bytes; a terminal that takes
// nothing for a quarter of a second is given the string as a fatal signal
// gives it. For good: a later continue signal does not take the terminal
// again. Does nothing when it is not taken.
void EndTtySession();

// Sets the bytes sent just before the restore string whenever the terminal
// is given back (every way out, a stop): where the program leaves the
// cursor, in the terminal's own colours (the restore string then leaves
// the colours alone). Not for a signal handler; a handler that comes
// meanwhile sends the bytes set before. Bytes too long for the prepared
// space are left out.
void SetLeavingBytes(std::string_view bytes);

// The program's own output has left the cursor on its clean line in the
// terminal's own colours: from now on the restore string alone follows.
void LeftOnCleanLine();

// The terminal answered the question about the progressive keyboard
// protocol: turns its first level on, from now on popped on every way out
// and pushed again on every return from a stop.
void PushKeyboardProtocol();

// Whether the terminal is taken (raw) now.
bool TtyTaken();

// Readable when a signal asked for the whole screen to be drawn again (a
// resize, a return from a stop); -1 before the session starts.
int WakeDescriptor();

// The terminal's input as the program reads its keys: a file of the
// session's own where it could open the terminal again, standard input
// otherwise.
int KeyDescriptor();

// What ReadKeys returns when `timeout_ms` passed with nothing sent.
inline constexpr ssize_t kNoKeysInTime = -2;

// Waits for what the terminal sends, up to `timeout_ms` (-1: as long as it
// takes), and reads it into `bytes`: how many bytes came; 0 when a signal's
// wake-up (see WakeDescriptor) ended the wait first, or when only a wake-up
// is waiting; kNoKeysInTime; -1 when the terminal is gone. The caller looks
// for a redraw request before each call. With a file of its own and no
// time limit this is the one call to the system the wait takes; a wake-up
// then makes that read return, wherever the signal came.
ssize_t ReadKeys(char* bytes, size_t size, int timeout_ms = -1);

// True once per such request since the last call; empties the wake pipe.
bool TakeRedrawRequest();

// The terminal window's size in cells; false when the terminal does not say.
bool ReadWindowSize(int& columns, int& rows);

// Writes all of `data` to `fd`, waiting as long as it takes; false when it
// gives up on an error. Async-signal-safe.
bool WriteFully(int fd, const char* data, size_t size);

// Writes `data` to `fd` as long as the terminal goes on taking it; false
// when it took nothing for `idle_ms`, or on an error. Async-signal-safe.
bool WriteWhileTaken(int fd, const char* data, size_t size, int idle_ms);

// The calls that write to a terminal's output: the system's, or a test's
// stand-in for a terminal that reads nothing.
struct TerminalOutputCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*discard_queued)(int fd);   // drops what the terminal has not read yet
  int (*wait_for_room)(int fd, int ms);
};

// Writes `data` to the non-blocking `fd` within `wait_ms`, then gives up.
// When the terminal does not take all of it at once, what is still queued
// for it (an update cut off in the middle, perhaps of an escape sequence,
// and whatever part of `data` went in behind it) is discarded and the whole
// of `data` written again, so that it is all the terminal reads next.
// Async-signal-safe with the system's calls. The restore string of a fatal
// signal goes out this way.
void WriteWithin(int fd, const char* data, size_t size, int wait_ms,
                 const TerminalOutputCalls& calls);

}   // namespace quarnelbrook::detail
