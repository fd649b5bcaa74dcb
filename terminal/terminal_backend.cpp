// The console on a real terminal: the model drawn with the diffing renderer,
// keys read raw and decoded, tones on the Linux console's speaker or as the
// bell, and the terminal put back as it was on every way out.
#include "terminal/terminal_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_backend.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_renderer.h"

namespace quarnelbrook {

using namespace detail;

namespace {

// What the signal handlers use, all prepared before the first handler is
// installed; the handlers only read it and make async-signal-safe calls.
constexpr char kSetUp[] = "\x1b[?7l";   // no auto-wrap: the last cell never scrolls
constexpr char kRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h";   // colours, auto-wrap, cursor back
termios saved_modes;
termios raw_modes;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t tone_on = 0;
volatile sig_atomic_t redraw_pending = 0;
volatile sig_atomic_t ending = 0;   // on the way out: a continue must not go raw again
int wake_pipe[2] = {-1, -1};
int escape_wait_ms = kEscapeWaitMs;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS, SIGFPE, SIGILL};

void WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Writes what the terminal takes within `wait_ms`. A terminal that reads
// nothing (stopped, or its window frozen) must not keep a fatal signal from
// ending the program. Safe in a signal handler.
void WriteWithin(int fd, const char* data, size_t size, int wait_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);   // the file is shared: put back below
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited_ms =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= wait_ms) break;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(wait_ms - waited_ms));
  }
  fcntl(fd, F_SETFL, flags);
}

// How long a fatal signal waits for the terminal to take the restore string.
constexpr int kSignalRestoreWaitMs = 250;

// Safe in a signal handler. With `wait_ms` at -1 the restore string waits
// for the terminal as long as it takes.
// The flag is cleared only once the modes are back, so a signal that comes
// while an ordinary restore is stuck writing still puts them back.
void RestoreTerminal(int wait_ms = -1) {
  if (!raw_active) return;
  if (tone_on) ioctl(STDOUT_FILENO, KIOCSOUND, 0);
  tone_on = 0;
  if (wait_ms < 0) {
    WriteFully(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  } else {
    WriteWithin(STDOUT_FILENO, kRestore, sizeof kRestore - 1, wait_ms);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  raw_active = 0;
}

// Restores for good: the program is ending.
void RestoreAtEnd() {
  ending = 1;
  RestoreTerminal();
}

void WakeReader() {
  const char byte = 0;
  (void)!write(wake_pipe[1], &byte, 1);
}

void OnFatalSignal(int signal_number) {
  ending = 1;
  RestoreTerminal(kSignalRestoreWaitMs);
  signal(signal_number, SIG_DFL);
  raise(signal_number);   // delivered with the default action once this returns
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  redraw_pending = 1;
  WakeReader();
  errno = saved_errno;
}

// The flag goes up first: a signal between the two steps must restore.
void EnterRawMode() {
  raw_active = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
  WriteFully(STDOUT_FILENO, kSetUp, sizeof kSetUp - 1);
}

// A stop request from outside (Ctrl+Z is a key here): the shell gets its
// terminal back while the program is stopped. SIGSTOP, unlike SIGTSTP,
// stops a process whose group has no shell too.
void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal();
  raise(SIGSTOP);
  if (!raw_active) EnterRawMode();   // continued
  errno = saved_errno;
}

// Continued, after our own stop or an outside SIGSTOP: the modes and the
// screen may have been changed meanwhile.
void OnContinue(int) {
  if (ending) return;
  const int saved_errno = errno;
  EnterRawMode();
  redraw_pending = 1;
  WakeReader();
  errno = saved_errno;
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void InstallHandlers() {
  static char alternate_stack[64 * 1024];   // a stack overflow still restores
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  for (int signal_number : kFatalSignals) {
    // A signal the caller ignores (a run under nohup) stays ignored.
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    if (before.sa_handler != SIG_IGN) Handle(signal_number, OnFatalSignal);
  }
  Handle(SIGWINCH, OnWindowChange);
  Handle(SIGTSTP, OnStop);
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

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class TerminalConsole : public ConsoleBackend {
 public:
  uint8_t VideoMode() override {
    Start();
    return renderer_->Traits().colors >= 8 ? 3 : 7;
  }

  // The console calls of one step (a key's echo, a field moved, a screen
  // drawn) go out as one update, written when the program next waits: for
  // a key, a delay or a tone, or at its end. The user sees the same screen,
  // in fewer bytes and writes.
  void Present(const ScreenModel& screen) override {
    shown_ = &screen;
    update_pending_ = true;
  }

  uint8_t ReadKeyCode() override {
    for (;;) {
      if (decoder_->HasKey()) return decoder_->TakeKey();   // typed ahead: show it later
      Flush();
      int timeout = -1;
      if (decoder_->Waiting()) {
        timeout = static_cast<int>(std::max<int64_t>(0, last_byte_ms_ + escape_wait_ms - NowMs()));
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      const int ready = poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        TerminalGone(100, "terminal input");
      }
      if (ready == 0) {
        decoder_->Timeout();
        continue;
      }
      if (fds[1].revents & POLLIN) DrainWakePipe();
      if (fds[0].revents & POLLIN) {
        char bytes[256];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) TerminalGone(100, "terminal input");
        decoder_->Feed(std::string_view(bytes, static_cast<size_t>(n)));
        last_byte_ms_ = NowMs();
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        TerminalGone(100, "terminal input");
      }
    }
  }

  void Bell() override {
    Flush();
    Send("\a");
  }

  void StartTone(uint16_t hz) override {
    Flush();
    if (speaker_ && hz > 0 && ioctl(STDOUT_FILENO, KIOCSOUND, 1193180 / hz) == 0) {
      tone_on = 1;
      return;
    }
    Bell();
  }

  void StopTone() override {
    if (tone_on) ioctl(STDOUT_FILENO, KIOCSOUND, 0);
    tone_on = 0;
  }

  // Keys typed meanwhile stay in the terminal's queue; a resize still redraws.
  void Delay(uint16_t ms) override {
    Flush();
    const int64_t end = NowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - NowMs()) {
      if (wake_pipe[0] < 0) {
        usleep(static_cast<useconds_t>(left * 1000));
        return;
      }
      pollfd fd{wake_pipe[0], POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) > 0) {
        DrainWakePipe();
        Flush();
      }
    }
  }

  SystemDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday)};
  }

  [[noreturn]] void Exit(int code, const std::string& report) override {
    if (raw_active && !gone_) Flush();
    RestoreAtEnd();
    if (!report.empty()) {
      const std::string line = "\r\n" + report + "\r\n";
      WriteFully(STDERR_FILENO, line.data(), line.size());
      if (!isatty(STDERR_FILENO) && isatty(STDOUT_FILENO) && !gone_) {
        WriteFully(STDOUT_FILENO, line.data(), line.size());
      }
    }
    std::exit(code);
  }

 private:
  void Start() {
    if (renderer_) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      Exit(1, RunTimeErrorLine(1, "InitConsole"));
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    TerminalDescription description = DescribeTerminal(utf8);
    renderer_.emplace(description.traits);
    decoder_.emplace(std::move(description.keys), utf8);
    int keyboard_type = 0;
    speaker_ = ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboard_type) == 0;   // a Linux console

    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) Exit(1, RunTimeErrorLine(1, "InitConsole"));
    raw_modes = RawModes(saved_modes);
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
      Exit(1, RunTimeErrorLine(1, "InitConsole"));
    }
    InstallHandlers();
    // Run before the restore registered above: a program that returns from
    // main still shows its last screen.
    std::atexit([] {
      auto& terminal = static_cast<TerminalConsole&>(TerminalBackend());
      if (raw_active && !terminal.gone_) terminal.Flush();
    });
    // TCSANOW: keys typed before the program was ready stay to be read.
    EnterRawMode();
    UpdateSize();
  }

  void UpdateSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
    } else {
      columns_ = kScreenColumns;
      rows_ = kScreenRows;
    }
  }

  bool TakeRedrawRequest() {
    if (!redraw_pending) return false;
    redraw_pending = 0;
    UpdateSize();
    renderer_->Invalidate();
    return true;
  }

  // Writes what changed since the last update, or everything after a
  // resize or a return from a stop.
  void Flush() {
    if (!renderer_) return;
    const bool redraw = TakeRedrawRequest();
    if (!(update_pending_ || redraw) || shown_ == nullptr) return;
    update_pending_ = false;
    Send(renderer_->Render(*shown_, columns_, rows_));
  }

  static void DrainWakePipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
  }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) TerminalGone(101, "terminal output");
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // The terminal went away: end at once, never wait on it again.
  [[noreturn]] void TerminalGone(int code, const char* place) {
    gone_ = true;
    Exit(code, RunTimeErrorLine(code, place));
    std::abort();   // Exit never returns; unoptimised builds cannot see that
  }

  std::optional<TerminalRenderer> renderer_;
  std::optional<KeyDecoder> decoder_;
  const ScreenModel* shown_ = nullptr;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool speaker_ = false;
  bool gone_ = false;
  bool update_pending_ = false;
  // When the last bytes came: the wait for the rest of a sequence runs from
  // there, across calls, as a read can end with the start of one.
  int64_t last_byte_ms_ = 0;
};

}   // namespace

void SetEscapeWait(int ms) {
  escape_wait_ms = ms;
}

ConsoleBackend& TerminalBackend() {
  static TerminalConsole terminal;
  return terminal;
}

}   // namespace quarnelbrook
