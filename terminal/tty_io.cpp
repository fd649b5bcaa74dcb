/*
 * Writes strings to a terminal that may have stopped reading, with three ways of giving up.
 * WriteFully leaves the file's flags alone and loops until the last byte, while WriteWhileTaken
 * and WriteSharedWithin make the file non-blocking for the call, so that a full queue comes back
 * as an error they can time. WriteSharedWithin passes the work to WriteWithin, which reaches the
 * terminal through a table of calls.
 */
#include "terminal/tty_io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace quarnelbrook::detail {

namespace {

ssize_t SystemWrite(int fd, const void* data, size_t size) {
  return write(fd, data, size);
}
int DiscardQueuedOutput(int fd) {
  return tcflush(fd, TCOFLUSH);
}
int WaitForRoom(int fd, int ms) {
  pollfd out{fd, POLLOUT, 0};
  return poll(&out, 1, ms);
}
constexpr TerminalOutputCalls kSystemOutput{SystemWrite, DiscardQueuedOutput, WaitForRoom};

}   // namespace

void WriteWithin(int fd, const char* data, size_t size, int wait_ms,
                 const TerminalOutputCalls& calls) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const char* const whole = data;
  const size_t whole_size = size;
  bool discarded = false;
  while (size > 0) {
    const ssize_t n = calls.write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    if (!discarded) {
      // What the terminal takes first may be only the start of the string,
      // queued behind the stuck update: it goes with the update, and the
      // string starts again from its first byte.
      discarded = true;
      calls.discard_queued(fd);
      data = whole;
      size = whole_size;
      continue;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds make up for a nanosecond part that went down: from 1.9 s to 2.1 s is 1000 - 800
    // = 200 ms.
    const long waited_ms =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= wait_ms) break;
    // The result is not needed: the loop tries the write again either way, and the time check
    // above ends it.
    calls.wait_for_room(fd, static_cast<int>(wait_ms - waited_ms));
  }
}

bool WriteWhileTaken(int fd, const char* data, size_t size, int idle_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);   // the file is shared: put back below
  bool taken = true;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd out{fd, POLLOUT, 0};
    // Each poll gets the full idle_ms again, so a slow terminal may take far longer in total. n ==
    // 0 is tested first because write sets errno only when it fails.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || poll(&out, 1, idle_ms) <= 0) {
      taken = false;
      break;
    }
  }
  fcntl(fd, F_SETFL, flags);
  return taken;
}

bool WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN ends the call too, so the wait lasts only on a blocking fd.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void WriteSharedWithin(int fd, const char* data, size_t size, int wait_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);   // the file is shared: put back below
  WriteWithin(fd, data, size, wait_ms, kSystemOutput);
  fcntl(fd, F_SETFL, flags);
}

}   // namespace quarnelbrook::detail
