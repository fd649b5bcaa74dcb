#include "terminal/key_input.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnelbrook::detail {

namespace {

volatile sig_atomic_t redraw_pending = 0;
int wake_pipe[2] = {-1, -1};
// The terminal opened again for reading keys: an open file of our own, so
// that a handler may make it non-blocking to end the wait for a key. Its
// flags as they are while the program waits; -1 where it could not be opened.
int key_input = -1;
int key_input_flags = 0;

// Both ends non-blocking and closed on exec.
bool OpenWakePipe(int ends[2]) {
#ifdef __linux__
  return pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0;
#else
  if (pipe(ends) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    const int flags = fcntl(ends[i], F_GETFL);
    if (flags < 0 || fcntl(ends[i], F_SETFL, flags | O_NONBLOCK) != 0 ||
        fcntl(ends[i], F_SETFD, FD_CLOEXEC) != 0) {
      close(ends[0]);
      close(ends[1]);
      ends[0] = ends[1] = -1;
      return false;
    }
  }
  return true;
#endif
}

// Standard input's file is shared with the shell, which must not find it
// non-blocking; a second open of the same terminal is ours alone.
void OpenKeyFile() {
  char path[256];
  if (ttyname_r(STDIN_FILENO, path, sizeof path) != 0) return;
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat standard {};
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0 || fstat(fd, &opened) != 0 ||
      fstat(STDIN_FILENO, &standard) != 0 || opened.st_rdev != standard.st_rdev ||
      !S_ISCHR(opened.st_mode)) {
    close(fd);
    return;
  }
  key_input_flags = flags;
  key_input = fd;
}

// A read about to wait, or waiting, for a key returns at once: the flag
// is checked when the read starts, however near the signal came.
void WakeReader() {
  const char byte = 0;
  (void)!write(wake_pipe[1], &byte, 1);
  if (key_input >= 0) (void)fcntl(key_input, F_SETFL, key_input_flags | O_NONBLOCK);
}

}   // namespace

bool OpenKeyInput() {
  if (!OpenWakePipe(wake_pipe)) return false;
  OpenKeyFile();
  return true;
}

int WakeDescriptor() {
  return wake_pipe[0];
}

int KeyDescriptor() {
  return key_input >= 0 ? key_input : STDIN_FILENO;
}

ssize_t ReadKeys(char* bytes, size_t size, int timeout_ms) {
  const int keys = KeyDescriptor();
  if (key_input < 0 || timeout_ms >= 0) {
    pollfd fds[2] = {{keys, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return kNoKeysInTime;
    if ((fds[0].revents & POLLIN) == 0) {
      return (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? -1 : 0;
    }
  }
  const ssize_t n = read(keys, bytes, size);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // A handler's wake-up: the next read waits again. A signal from here on
    // sets the flag the caller looks at before it reads.
    if (key_input >= 0) (void)fcntl(key_input, F_SETFL, key_input_flags);
    return 0;
  }
  if (n < 0 && errno == EINTR) return 0;
  return -1;
}

void RequestRedraw() {
  redraw_pending = 1;
  WakeReader();
}

bool TakeRedrawRequest() {
  if (!redraw_pending) return false;
  redraw_pending = 0;
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

}   // namespace quarnelbrook::detail
