#include "terminal/tty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

#include "terminal/speaker.h"

namespace quarnelbrook::detail {

namespace {

// What the signal handlers use, all prepared before the first handler is
// installed; the handlers only read it and make async-signal-safe calls.
// Set up: no auto-wrap (the last cell never scrolls), bracketed paste on,
// and the question whether the terminal has the progressive keyboard
// protocol (a terminal without it ignores the question).
constexpr char kSetUp[] = "\x1b[?7l\x1b[?2004h\x1b[?u";
// The protocol's first level, where the terminal has it: keys that would
// be ambiguous (Esc above all) come as sequences of their own. Popped with
// the rest of the restore.
constexpr char kPushKeyboard[] = "\x1b[>1u";
constexpr char kPopKeyboard[] = "\x1b[<u";
volatile sig_atomic_t keyboard_pushed = 0;
// Restored: colours (unless the bytes before them did), auto-wrap, cursor,
// bracketed paste off.
constexpr char kRestoreColours[] = "\x1b[0m";
constexpr char kRestore[] = "\x1b[?7h\x1b[?25h\x1b[?2004l";
termios saved_modes;
termios raw_modes;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t redraw_pending = 0;
volatile sig_atomic_t ending = 0;   // on the way out: a continue must not go raw again
int wake_pipe[2] = {-1, -1};
// The terminal opened again for reading keys: an open file of our own, so
// that a handler may make it non-blocking to end the wait for a key. Its
// flags as they are while the program waits; -1 where it could not be opened.
int key_input = -1;
int key_input_flags = 0;

// What goes out when the terminal is given back: where the program leaves
// the cursor, then the restore string. Two slots: a handler reads the one in
// use while the next is written.
struct GivingBack {
  char bytes[192];
  size_t size;
};
GivingBack giving_back[2] = {};
volatile sig_atomic_t giving_back_slot = 0;

// Every signal whose default action ends the process; the real-time
// signals, which end it too, are added where they are installed.
constexpr int kFatalSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGPIPE,
    SIGXCPU,   SIGXFSZ, SIGSYS, SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef __linux__
    SIGIO,   // SIGPOLL too: one signal here. Elsewhere its default is to be ignored.
#endif
};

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

// The restore string on the way out: on a terminal that reads nothing
// (stopped, or its window frozen) it must not keep a fatal signal from
// ending the program. Safe in a signal handler.
void WriteAheadWithin(int fd, const char* data, size_t size, int wait_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);   // the file is shared: put back below
  WriteWithin(fd, data, size, wait_ms, kSystemOutput);
  fcntl(fd, F_SETFL, flags);
}

// Sets the terminal's modes; false when the terminal refused. Safe in a
// signal handler.
bool SetModes(const termios& modes) {
  for (;;) {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// How a restore waits for the terminal to take the restore string.
enum class RestoreWait {
  kAsLongAsItTakes,   // a stop: the program waits anyway
  kWhileTaken,        // the end: as long as the terminal reads, then as a signal does
  kLimited,           // a fatal signal: within kGiveUpWaitMs
};

// Safe in a signal handler.
// The flag is cleared only once the modes are back, so a signal that comes
// while an ordinary restore is stuck writing still puts them back. Should the
// terminal refuse its old modes, nothing more can be done: the modes are
// the terminal's to keep.
void RestoreTerminal(RestoreWait wait) {
  if (!raw_active) return;
  StopSpeaker();
  const GivingBack& text = giving_back[giving_back_slot];
  switch (wait) {
    case RestoreWait::kAsLongAsItTakes:
      (void)WriteFully(STDOUT_FILENO, text.bytes, text.size);
      break;
    case RestoreWait::kWhileTaken:
      if (WriteWhileTaken(STDOUT_FILENO, text.bytes, text.size, kGiveUpWaitMs)) break;
      [[fallthrough]];
    case RestoreWait::kLimited:
      WriteAheadWithin(STDOUT_FILENO, text.bytes, text.size, kGiveUpWaitMs);
      break;
  }
  (void)SetModes(saved_modes);
  raw_active = 0;
}

// Restores for good: the program is ending. A terminal that has stopped
// reading cannot hold the end for good.
void RestoreAtEnd() {
  ending = 1;
  RestoreTerminal(RestoreWait::kWhileTaken);
}

// A read about to wait, or waiting, for a key returns at once: the flag
// is checked when the read starts, however near the signal came.
void WakeReader() {
  const char byte = 0;
  (void)!write(wake_pipe[1], &byte, 1);
  if (key_input >= 0) (void)fcntl(key_input, F_SETFL, key_input_flags | O_NONBLOCK);
}

// The flag goes up first: a signal between the two steps must restore.
// POSIX lets tcsetattr succeed when only some of the modes took, so the
// modes that make raw mode are read back.
bool EnterRawMode() {
  raw_active = 1;
  if (!SetModes(raw_modes)) return false;
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0) return false;
  constexpr tcflag_t kLineModes = ICANON | ECHO | ISIG | IEXTEN;
  if ((now.c_lflag & kLineModes) != 0 || (now.c_iflag & (IXON | ICRNL)) != 0) return false;
  (void)WriteFully(STDOUT_FILENO, kSetUp, sizeof kSetUp - 1);
  if (keyboard_pushed) (void)WriteFully(STDOUT_FILENO, kPushKeyboard, sizeof kPushKeyboard - 1);
  return true;
}

// Gives the signal its default action again; for a signal the C library
// keeps for itself, through the kernel's own call (all zeros is the
// default action there). Safe in a signal handler.
void SetDefaultAction(int signal_number) {
  if (signal(signal_number, SIG_DFL) != SIG_ERR) return;
#if defined(__linux__)
  alignas(16) const unsigned char default_action[64] = {};
  syscall(SYS_rt_sigaction, signal_number, default_action, nullptr, _NSIG / 8);
#endif
}

void OnFatalSignal(int signal_number) {
  ending = 1;
  RestoreTerminal(RestoreWait::kLimited);
  SetDefaultAction(signal_number);
  // Delivered with the default action once this returns. The C library's
  // raise refuses the signals it keeps; kill does not.
  if (raise(signal_number) != 0) kill(getpid(), signal_number);
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  redraw_pending = 1;
  WakeReader();
  errno = saved_errno;
}

// Whether the program's process group has the terminal. A terminal that
// does not say counts as ours. Safe in a signal handler.
bool InForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

// A stop request from outside (Ctrl+Z is a key here), or the system's stop
// of a process in the background that reads the terminal or changes its
// modes: the shell gets its terminal back while the program is stopped.
// SIGSTOP, unlike the others, stops a process whose group has no shell too.
// The stop signals are held while this runs, so the restore's own change of
// the modes cannot stop it half-way. A terminal that refuses raw mode on the
// way back leaves nothing to do here: the keys read as they come.
void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal(RestoreWait::kAsLongAsItTakes);
  raise(SIGSTOP);
  // Continued. In the background the terminal is the shell's: the program
  // takes it again when it is brought back to the foreground.
  if (!raw_active && !ending && InForeground()) (void)EnterRawMode();
  errno = saved_errno;
}

// Continued, after our own stop or an outside SIGSTOP: the modes and the
// screen may have been changed meanwhile.
void OnContinue(int) {
  if (ending) return;
  const int saved_errno = errno;
  if (InForeground()) {
    (void)EnterRawMode();
    redraw_pending = 1;
    WakeReader();
  }
  errno = saved_errno;
}

// The signals that stop the program and give the terminal back.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  // A stop ends the call it came in: a read the system stopped in the
  // background would otherwise go on waiting once the program is back in
  // the foreground, and the redraw wait with it until a key came.
  if (handler == OnStop) action.sa_flags = SA_ONSTACK;
  sigaction(signal_number, &action, nullptr);
}

// A signal the caller ignores (a run under nohup) stays ignored.
void HandleUnlessIgnored(int signal_number, void (*handler)(int)) {
  struct sigaction before {};
  if (sigaction(signal_number, nullptr, &before) != 0) return;   // not a signal here
  if (before.sa_handler != SIG_IGN) Handle(signal_number, handler);
}

#if defined(__linux__) && !defined(__mips__)
// The C library keeps the kernel's first real-time signals for itself (its
// SIGRTMIN lies above them) and refuses handlers for them, but the kernel
// delivers them from outside all the same, and by default they end the
// process. Those the C library has not taken (still at their default) get
// the fatal handler through the kernel's own call. Its description of a
// handler is the kernel's, not the C library's: it is copied whole from a
// fatal signal the C library installed, so that the handler returns through
// the C library's own path. (Only where the handler is the description's
// first field, as it is everywhere but on MIPS.)
void HandleReservedSignals() {
  constexpr int kFirstRealTimeSignal = 32;
  constexpr size_t kSignalSetBytes = _NSIG / 8;
  alignas(16) unsigned char fatal[64] = {};   // a kernel sigaction is smaller
  bool found = false;
  for (int signal_number : kFatalSignals) {
    struct sigaction installed {};
    if (sigaction(signal_number, nullptr, &installed) == 0 &&
        installed.sa_handler == OnFatalSignal) {
      found = syscall(SYS_rt_sigaction, signal_number, nullptr, fatal, kSignalSetBytes) == 0;
      break;
    }
  }
  if (!found) return;
  for (int signal_number = kFirstRealTimeSignal; signal_number < SIGRTMIN; ++signal_number) {
    alignas(16) unsigned char before[64] = {};
    if (syscall(SYS_rt_sigaction, signal_number, nullptr, before, kSignalSetBytes) != 0) continue;
    void (*handler)(int) = nullptr;
    std::memcpy(&handler, before, sizeof handler);
    if (handler != SIG_DFL) continue;   // ignored, or the C library's
    syscall(SYS_rt_sigaction, signal_number, fatal, nullptr, kSignalSetBytes);
  }
}
#else
void HandleReservedSignals() {}
#endif

void InstallHandlers() {
  static char alternate_stack[64 * 1024];   // a stack overflow still restores
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  for (int signal_number : kFatalSignals) HandleUnlessIgnored(signal_number, OnFatalSignal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, OnFatalSignal);
  }
#endif
  HandleReservedSignals();
  for (int signal_number : kStopSignals) HandleUnlessIgnored(signal_number, OnStop);
  // Neither ends nor stops the program: handled whatever the caller set.
  Handle(SIGWINCH, OnWindowChange);
  Handle(SIGCONT, OnContinue);
  std::atexit(RestoreAtEnd);
  std::set_terminate([] {
    RestoreAtEnd();
    std::abort();
  });
}

termios RawModes(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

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
void OpenKeyInput() {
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
    const long waited_ms =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= wait_ms) break;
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
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// What the program leaves before the restore string, kept to compose the
// giving-back text again when the keyboard protocol is pushed.
char leaving[sizeof(GivingBack::bytes)];
size_t leaving_size = 0;
bool leaving_restores_colours = false;

// Composes the text a handler writes into the slot not in use, then
// switches to it: the leaving bytes, or the colours where they did not put
// them back, the restore string and the keyboard protocol's pop.
void ComposeGivingBack() {
  const std::string_view colours(kRestoreColours, sizeof kRestoreColours - 1);
  const std::string_view restore(kRestore, sizeof kRestore - 1);
  const std::string_view pop =
      keyboard_pushed ? std::string_view(kPopKeyboard, sizeof kPopKeyboard - 1) : "";
  GivingBack& text = giving_back[1 - giving_back_slot];
  std::string_view first(leaving, leaving_size);
  if (!leaving_restores_colours || first.size() + restore.size() + pop.size() > sizeof text.bytes) {
    first = colours;
  }
  first.copy(text.bytes, first.size());
  restore.copy(text.bytes + first.size(), restore.size());
  pop.copy(text.bytes + first.size() + restore.size(), pop.size());
  text.size = first.size() + restore.size() + pop.size();
  giving_back_slot = 1 - giving_back_slot;
}

// `bytes` either put the terminal's own colours back themselves or are
// empty, and the restore string does it.
void SetGivingBack(std::string_view bytes, bool colours_restored) {
  if (bytes.size() > sizeof leaving) {
    bytes = {};
    colours_restored = false;
  }
  bytes.copy(leaving, bytes.size());
  leaving_size = bytes.size();
  leaving_restores_colours = colours_restored;
  ComposeGivingBack();
}

}   // namespace

void SetLeavingBytes(std::string_view bytes) {
  SetGivingBack(bytes, !bytes.empty());
}

void LeftOnCleanLine() {
  SetGivingBack({}, true);
}

void PushKeyboardProtocol() {
  if (keyboard_pushed || !raw_active) return;
  keyboard_pushed = 1;   // the pop is ready before the push goes out
  ComposeGivingBack();
  (void)WriteFully(STDOUT_FILENO, kPushKeyboard, sizeof kPushKeyboard - 1);
}

bool StartTtySession() {
  SetLeavingBytes({});
  if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  raw_modes = RawModes(saved_modes);
  if (!OpenWakePipe(wake_pipe)) return false;
  OpenKeyInput();
  InstallHandlers();
  return EnterRawMode();
}

void EndTtySession() {
  RestoreAtEnd();
}

bool TtyTaken() {
  return raw_active != 0;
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

bool ReadWindowSize(int& columns, int& rows) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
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
