#include "terminal/tty_session.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "terminal/key_input.h"
#include "terminal/speaker.h"
#include "terminal/terminal_signals.h"
#include "terminal/tty_io.h"

namespace quarnelbrook::detail {

namespace {

// What the signal handlers use, all prepared before the first handler is
// installed; the handlers only read it and make async-signal-safe calls.
// Set up: no auto-wrap (the last cell never scrolls), bracketed paste on.
constexpr char kSetUp[] = "\x1b[?7l\x1b[?2004h";
// Asked once, as the session starts: whether the terminal has the
// progressive keyboard protocol (a terminal without it ignores the
// question). The answer's form: CSI ? flags u.
constexpr char kQuestion[] = "\x1b[?u";
volatile sig_atomic_t question_open = 0;   // asked, and no answer read yet
int64_t asked_at_ms = 0;
// How long after the question an answer may still come; a program that
// ends sooner waits for it until then, so that the shell does not get it.
constexpr int64_t kAnswerWaitMs = 300;
// The protocol's first level, where the terminal has it: keys that would
// be ambiguous (Esc above all) come as sequences of their own. Popped with
// the rest of the restore.
constexpr char kPushKeyboard[] = "\x1b[>1u";
constexpr char kPopKeyboard[] = "\x1b[<u";
volatile sig_atomic_t keyboard_pushed = 0;
// Mouse reports of presses and releases, in SGR's form; where the terminal
// has them. Turned off first when the terminal is given back, before the
// cursor's way to the clean line.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
bool mouse_reporting = false;
// Restored: colours (unless the bytes before them did), auto-wrap, cursor,
// bracketed paste off.
constexpr char kRestoreColours[] = "\x1b[0m";
constexpr char kRestore[] = "\x1b[?7h\x1b[?25h\x1b[?2004l";
termios saved_modes;
termios raw_modes;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t ending = 0;   // on the way out: a continue must not go raw again

// What goes out when the terminal is given back: where the program leaves
// the cursor, then the restore string. Two slots: a handler reads the one in
// use while the next is written.
struct GivingBack {
  char bytes[192];
  size_t size;
};
GivingBack giving_back[2] = {};
volatile sig_atomic_t giving_back_slot = 0;

// Sets the terminal's modes; false when the terminal refused. Safe in a
// signal handler.
bool SetModes(const termios& modes) {
  for (;;) {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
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
  const std::string_view mouse =
      mouse_reporting ? std::string_view(kMouseOff, sizeof kMouseOff - 1) : "";
  GivingBack& text = giving_back[1 - giving_back_slot];
  std::string_view first(leaving, leaving_size);
  if (!leaving_restores_colours ||
      mouse.size() + first.size() + restore.size() + pop.size() > sizeof text.bytes) {
    first = colours;
  }
  mouse.copy(text.bytes, mouse.size());
  first.copy(text.bytes + mouse.size(), first.size());
  restore.copy(text.bytes + mouse.size() + first.size(), restore.size());
  pop.copy(text.bytes + mouse.size() + first.size() + restore.size(), pop.size());
  text.size = mouse.size() + first.size() + restore.size() + pop.size();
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

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether `bytes` hold the answer to the question: CSI ? digits u.
bool HoldsAnswer(std::string_view bytes) {
  for (size_t at = bytes.find("\x1b[?"); at != std::string_view::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end < bytes.size() && bytes[end] == 'u') return true;
  }
  return false;
}

// The program ends before it read the answer to its question: the answer
// is read here, while the terminal is still raw, up to the time it may
// still come, so that the next reader of the terminal does not get it. Keys
// typed meanwhile, which the program never read, go with it.
void DrainAnswer() {
  char seen[64];
  size_t seen_size = 0;
  for (int64_t left = asked_at_ms + kAnswerWaitMs - NowMs(); left > 0;
       left = asked_at_ms + kAnswerWaitMs - NowMs()) {
    pollfd fd{KeyDescriptor(), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fd.revents & POLLIN) == 0) break;
    char bytes[64];
    const ssize_t n = read(fd.fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    // The last bytes kept: an answer split across reads is still found.
    for (ssize_t i = 0; i < n; ++i) {
      if (seen_size == sizeof seen) {
        std::memmove(seen, seen + sizeof seen / 2, sizeof seen / 2);
        seen_size = sizeof seen / 2;
      }
      seen[seen_size++] = bytes[i];
    }
    if (HoldsAnswer(std::string_view(seen, seen_size))) break;
  }
  question_open = 0;
}

}   // namespace

// The flag is cleared only once the modes are back, so a signal that comes
// while an ordinary restore is stuck writing still puts them back. Should the
// terminal refuse its old modes, nothing more can be done: the modes are
// the terminal's to keep.
void GiveTtyBack(RestoreWait wait) {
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
      WriteSharedWithin(STDOUT_FILENO, text.bytes, text.size, kGiveUpWaitMs);
      break;
  }
  (void)SetModes(saved_modes);
  raw_active = 0;
}

void GiveTtyBackForGood(RestoreWait wait) {
  ending = 1;
  GiveTtyBack(wait);
}

bool TtyGivenBackForGood() {
  return ending != 0;
}

// The flag goes up first: a signal between the two steps must restore.
// POSIX lets tcsetattr succeed when only some of the modes took, so the
// modes that make raw mode are read back.
bool TakeTty() {
  const bool already_taken = raw_active != 0;
  raw_active = 1;
  if (!SetModes(raw_modes)) return false;
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0) return false;
  constexpr tcflag_t kLineModes = ICANON | ECHO | ISIG | IEXTEN;
  if ((now.c_lflag & kLineModes) != 0 || (now.c_iflag & (IXON | ICRNL)) != 0) return false;
  (void)WriteFully(STDOUT_FILENO, kSetUp, sizeof kSetUp - 1);
  if (mouse_reporting) (void)WriteFully(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
  // Taken already (a continue without a stop of ours): the level pushed
  // was never popped.
  if (keyboard_pushed && !already_taken) {
    (void)WriteFully(STDOUT_FILENO, kPushKeyboard, sizeof kPushKeyboard - 1);
  }
  return true;
}

void SetLeavingBytes(std::string_view bytes) {
  SetGivingBack(bytes, !bytes.empty());
}

void LeftOnCleanLine() {
  SetGivingBack({}, true);
}

void SetMouseReporting(bool on) {
  mouse_reporting = on;
}

void PushKeyboardProtocol() {
  question_open = 0;
  if (keyboard_pushed || !raw_active) return;
  keyboard_pushed = 1;   // the pop is ready before the push goes out
  ComposeGivingBack();
  (void)WriteFully(STDOUT_FILENO, kPushKeyboard, sizeof kPushKeyboard - 1);
}

bool StartTtySession() {
  SetLeavingBytes({});
  if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  raw_modes = RawModes(saved_modes);
  if (!OpenKeyInput()) return false;
  InstallSignalHandlers();
  std::atexit(EndTtySession);
  std::set_terminate([] {
    EndTtySession();
    std::abort();
  });
  if (!TakeTty()) return false;
  asked_at_ms = NowMs();
  question_open = 1;
  (void)WriteFully(STDOUT_FILENO, kQuestion, sizeof kQuestion - 1);
  return true;
}

// A terminal that has stopped reading cannot hold the end for good.
void EndTtySession() {
  if (question_open && raw_active) DrainAnswer();
  GiveTtyBackForGood(RestoreWait::kWhileTaken);
}

bool TtyTaken() {
  return raw_active != 0;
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

}   // namespace quarnelbrook::detail
