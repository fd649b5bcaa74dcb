// Measures the terminal backend from the far side of a pseudo-terminal: the
// bytes sent for one character typed into a field, one cursor move and a
// full-screen redraw, and the time from a key written to the end of the
// screen update. Run by hand; it prints figures and checks nothing.
//
// The same executable plays the program under test when started with
// "--field": a data entry screen with one field, edited by the keys sent.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "terminal/terminal_backend.h"

using namespace quarnelbrook;

namespace {

// One executable sits at both ends of a pseudo-terminal. Through Start, main runs itself again
// with --field, and that child turns keys into drawing in RunField, while the parent writes keys
// to the master side and counts or times the bytes that come back. An update carries no end
// marker, so Drain and LatencyFor take a spell of silence as its end. The measurements share one
// child and run in order, each starting from the screen and cursor the one before left.
constexpr uint8_t kFieldColumn = 20, kFieldRow = 5, kFieldWidth = 30;

void DrawPage(uint8_t background) {
  SetTextColor(15);
  SetTextBackground(background);
  ClearScreen();
  // Each row gets 79 characters, one short of the width, so the cursor stops at column 80 and the
  // text never wraps; row 25 stays blank.
  for (uint8_t row = 1; row <= 24; ++row) {
    GotoXY(1, row);
    SetTextColor(static_cast<uint8_t>(row % 2 ? 14 : 11));
    WriteText(std::string(79, static_cast<char>('A' + row % 26)));
  }
}

void DrawForm() {
  SetTextColor(15);
  SetTextBackground(1);
  ClearScreen();
  constexpr const char* kLabels[] = {"Name:", "Street:", "Town:", "Phone:", "Amount:"};
  for (uint8_t i = 0; i < 5; ++i) {
    GotoXY(5, static_cast<uint8_t>(kFieldRow + 2 * i));
    SetTextColor(14);
    WriteText(kLabels[i]);
    GotoXY(kFieldColumn, static_cast<uint8_t>(kFieldRow + 2 * i));
    SetTextColor(0);
    SetTextBackground(7);
    WriteText(std::string(kFieldWidth, ' '));
    SetTextBackground(1);
  }
  SetTextColor(0);
  SetTextBackground(7);
  GotoXY(kFieldColumn, kFieldRow);
}

[[noreturn]] void RunField() {
  UseBackend(&TerminalBackend());
  InitConsole();
  // InitConsole turns the break check on, so this has to follow it; key code 3 then counts as a
  // typed character instead of ending the program.
  SetBreakCheck(false);
  DrawForm();
  for (;;) {
    const char key = ReadKey();
    if (key == '~') ExitProgram(0);
    // An extended key takes two reads, 0 and then its scan code. 77 and 75 are Right and Left,
    // held inside columns 20 to 49; 60 and 61 are F2 and F3, which main sends as ESC O Q and ESC O
    // R.
    if (key == 0) {
      const char scan = ReadKey();
      if (scan == 77 && WhereX() < kFieldColumn + kFieldWidth - 1) GotoXY(WhereX() + 1, kFieldRow);
      if (scan == 75 && WhereX() > kFieldColumn) GotoXY(WhereX() - 1, kFieldRow);
      if (scan == 60) DrawPage(1);
      if (scan == 61) DrawForm();
      continue;
    }
    SetTextColor(0);
    SetTextBackground(7);
    WriteChar(key);
    // A character typed in column 49 leaves the cursor at 50, past the field, so it goes back to
    // 20 and typing can go on without end.
    if (WhereX() >= kFieldColumn + kFieldWidth) GotoXY(kFieldColumn, kFieldRow);
  }
}

int64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct Program {
  int master = -1;
  pid_t pid = -1;
};

Program Start(const char* self) {
  Program p;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  p.pid = forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid == 0) {
    // The child's terminal type and locale are fixed here, so they do not vary with the shell the
    // bench is started from.
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("COLORTERM");
    execl(self, self, "--field", static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

// Reads until nothing has come for `quiet_ms`; returns the bytes read.
size_t Drain(int fd, int quiet_ms) {
  size_t total = 0;
  char buffer[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, quiet_ms) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

size_t BytesFor(const Program& p, std::string_view key) {
  (void)!write(p.master, key.data(), key.size());
  return Drain(p.master, 100);
}

// Microseconds from writing the key to the last byte of the update.
int64_t LatencyFor(const Program& p, std::string_view key) {
  char buffer[65536];
  const int64_t start = NowUs();
  (void)!write(p.master, key.data(), key.size());
  pollfd fd{p.master, POLLIN, 0};
  int64_t last = 0;
  // The first output may take up to a second; after that a gap of 3 ms ends the update. The time
  // is taken after each read, so the closing silence is not counted, and a key that brings no
  // output gives -1.
  for (int wait_ms = 1000; poll(&fd, 1, wait_ms) > 0; wait_ms = 3) {
    if (read(p.master, buffer, sizeof buffer) <= 0) break;
    last = NowUs();
  }
  return last == 0 ? -1 : last - start;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--field") == 0) RunField();

  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = '\0';

  const Program p = Start(self);
  std::printf("terminal 80x25, TERM=xterm-256color, 256 colours\n");
  std::printf("%-44s %8zu bytes\n", "first draw of the form", Drain(p.master, 300));

  std::vector<size_t> typed;
  for (int i = 0; i < 20; ++i) typed.push_back(BytesFor(p, std::string(1, 'a' + i % 26)));
  std::sort(typed.begin(), typed.end());
  std::printf("%-44s %8zu bytes (minimum 1; most %zu)\n", "one character typed into a field",
              typed[typed.size() / 2], typed.back());

  BytesFor(p, "\x1b[D");
  std::printf("%-44s %8zu bytes\n", "one cursor move (Right in the field)", BytesFor(p, "\x1b[C"));
  std::printf("%-44s %8zu bytes\n", "cursor move across the field (Left)", BytesFor(p, "\x1b[D"));
  std::printf("%-44s %8zu bytes\n", "full-screen redraw (a page of text)", BytesFor(p, "\x1bOQ"));
  std::printf("%-44s %8zu bytes\n", "back to the form (cleared, then drawn)",
              BytesFor(p, "\x1bOR"));

  winsize size{};
  // On Linux, setting the size a terminal already has sends no signal, so the width goes to 81 and
  // back. The first Drain discards the answer to 81, and only the repaint at 80 is counted.
  size.ws_col = 81;
  size.ws_row = 25;
  ioctl(p.master, TIOCSWINSZ, &size);
  Drain(p.master, 200);
  size.ws_col = 80;
  ioctl(p.master, TIOCSWINSZ, &size);
  std::printf("%-44s %8zu bytes\n", "full repaint after a resize", Drain(p.master, 200));

  constexpr int kKeys = 2000;
  std::vector<int64_t> latencies;
  for (int i = 0; i < kKeys; ++i) {
    const int64_t us = LatencyFor(p, std::string(1, 'a' + i % 26));
    if (us >= 0) latencies.push_back(us);
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    // With all 2000 keys answered, the median is the sorted value at index 1000 and p99 the one at
    // 1980.
    std::printf("key to end of screen update, %zu keys:        median %lld us, p99 %lld us\n",
                latencies.size(), static_cast<long long>(latencies[latencies.size() / 2]),
                static_cast<long long>(latencies[latencies.size() * 99 / 100]));
  }

  (void)!write(p.master, "~", 1);
  // Takes in the child's closing output, so that it cannot block on a full terminal while waitpid
  // waits for it.
  Drain(p.master, 100);
  int status = 0;
  waitpid(p.pid, &status, 0);
  return 0;
}
