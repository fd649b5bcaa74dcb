// A plain terminal backend: raw keys from standard input and a full redraw
// with ANSI sequences on every change. Enough to show the console's test page.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/console_backend.h"

namespace {

// The two numberings swap the red and blue bits: PC blue 1 becomes ANSI 4, PC cyan 3 becomes 6,
// while green stays 2.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};   // PC colour number -> ANSI

class PlainTerminal : public ConsoleBackend {
 public:
  uint8_t VideoMode() override {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      Exit(1, RunTimeErrorLine(1, "InitConsole"));
    }
    tcgetattr(STDIN_FILENO, &saved_);
    termios raw = saved_;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Set only once saved_ holds the old settings, because Exit writes saved_ back whenever raw_
    // is true.
    raw_ = true;
    return 3;
  }

  void Present(const ScreenModel& screen) override {
    // Automatic wrap goes off first, so filling column 80 of the last row cannot scroll the
    // screen.
    std::string out = "\x1b[?7l\x1b[H";
    // No attribute byte equals -1, so the first cell always sends its colours.
    int last = -1;
    for (int row = 1; row <= kScreenRows; ++row) {
      out += "\x1b[" + std::to_string(row) + ";1H";
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = screen.At(column, row);
        if (cell.attribute != last) {
          last = cell.attribute;
          const int fg = TextColorOf(last);
          // The leading 0 clears a blink left by the previous cell. Attribute 0x1E, yellow on
          // blue, gives 0;93;44.
          out += "\x1b[0;" + std::to_string((fg > 7 ? 90 : 30) + kAnsiOfPc[fg & 7]) + ";" +
                 std::to_string(40 + kAnsiOfPc[BackgroundOf(last)]) + (BlinkOf(last) ? ";5m" : "m");
        }
        // One byte for each cell keeps the columns aligned.
        out.push_back(cell.ch >= 32 && cell.ch < 127 ? static_cast<char>(cell.ch) : '?');
      }
    }
    out += "\x1b[0m\x1b[" + std::to_string(screen.cursor_y) + ";" +
           std::to_string(screen.cursor_x) + "H";
    (void)!write(STDOUT_FILENO, out.data(), out.size());
  }

  uint8_t ReadKeyCode() override {
    unsigned char byte = 0;
    // End of input ends the program too, since read then returns 0.
    if (read(STDIN_FILENO, &byte, 1) != 1) Exit(1, RunTimeErrorLine(1, "ReadKey"));
    return byte == 127 ? 8 : byte;
  }

  void Bell() override { (void)!write(STDOUT_FILENO, "\a", 1); }
  void StartTone(uint16_t) override { Bell(); }
  void StopTone() override {}
  void Delay(uint16_t ms) override {
    // 1500 ms splits into 1 s and 500000000 ns.
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
  }
  SystemDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday)};
  }
  [[noreturn]] void Exit(int code, const std::string& report) override {
    // Restored before the report is printed, so the message appears under the user's own terminal
    // settings.
    if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    (void)!write(STDOUT_FILENO, "\x1b[0m\x1b[?7h", 9);
    if (!report.empty()) std::fprintf(stderr, "\r\n%s\r\n", report.c_str());
    std::exit(code);
  }

 private:
  termios saved_{};
  bool raw_ = false;
};

}   // namespace

ConsoleBackend& TerminalBackend() {
  // Built on the first call and kept until the process ends; callers must not delete it.
  static PlainTerminal terminal;
  return terminal;
}
