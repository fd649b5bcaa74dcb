// Writing to a terminal that may be slow, stopped or gone: all of it, as
// long as it takes; as long as the terminal goes on taking bytes; or within
// a time, the terminal's queue discarded where it holds the start of an
// update. Each is async-signal-safe, so the way out of a fatal signal uses
// them too.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quarnelbrook::detail {

// Writes all of `data` to `fd`, waiting as long as it takes; false when it
// gives up on an error.
bool WriteFully(int fd, const char* data, size_t size);

// Writes `data` to `fd` as long as the terminal goes on taking it; false
// when it took nothing for `idle_ms`, or on an error. The file is shared:
// it is made non-blocking for the call and its flags put back.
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
void WriteWithin(int fd, const char* data, size_t size, int wait_ms,
                 const TerminalOutputCalls& calls);

// WriteWithin with the system's calls on a shared `fd`, made non-blocking
// for the call and its flags put back: the restore string of a fatal
// signal goes out this way.
void WriteSharedWithin(int fd, const char* data, size_t size, int wait_ms);

}   // namespace quarnelbrook::detail
