// uidemo.exe measured from inside the console it runs in: this program
// starts it in its own console, reads the console's cells as the program
// writes them and puts key events into the console's input as a keyboard
// would. It prints figures and checks only that the program reached the
// screens it expects (a session that went astray measures nothing).
//
//   console_bench UIDEMO FIGURES   the figures go to the file FIGURES
//
// The console must be 80x25 or larger.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 20;
constexpr int kKeys = 400;
constexpr int kEscapes = 20;
constexpr auto kGiveUp = std::chrono::seconds(10);

HANDLE input;
HANDLE output;
SHORT origin_x;
SHORT origin_y;

// The text of rows 1-25 of the grid, each 80 characters, as far as it is
// plain ASCII.
std::string ScreenText() {
  CHAR_INFO cells[80 * 25];
  SMALL_RECT area{origin_x, origin_y, static_cast<SHORT>(origin_x + 79),
                  static_cast<SHORT>(origin_y + 24)};
  std::string text(80 * 25, ' ');
  if (!ReadConsoleOutputW(output, cells, {80, 25}, {0, 0}, &area)) return text;
  for (size_t i = 0; i < text.size(); ++i) {
    const WCHAR ch = cells[i].Char.UnicodeChar;
    text[i] = ch < 128 ? static_cast<char>(ch) : '?';
  }
  return text;
}

// Waits until the screen holds `text` (at column, row 1-based when given);
// the time it took from `since` in ms, or -1 when it never did.
double WaitFor(const std::string& text, Clock::time_point since, int column = 0, int row = 0) {
  for (;;) {
    const std::string screen = ScreenText();
    const bool shown = column == 0
                           ? screen.find(text) != std::string::npos
                           : screen.compare(static_cast<size_t>((row - 1) * 80 + column - 1),
                                            text.size(), text) == 0;
    if (shown) return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    if (Clock::now() - since > kGiveUp) return -1;
  }
}

void Press(WCHAR ch, WORD virtual_key) {
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = virtual_key;
    records[i].Event.KeyEvent.uChar.UnicodeChar = ch;
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
}

struct Program {
  PROCESS_INFORMATION info{};
  bool Start(const std::string& path) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = path;
    return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &info) != 0;
  }
  bool End() {
    const bool ended = WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ended;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double Percentile99(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

int Fail(FILE* out, const char* what) {
  std::fprintf(out, "FAILED: %s\n", what);
  std::fclose(out);
  return 1;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_bench UIDEMO FIGURES\n");
    return 2;
  }
  FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 2;
  input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
  output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return Fail(out, "no console");
  origin_x = info.srWindow.Left;
  origin_y = info.srWindow.Top;
  // A run's temporary directory keeps the settings file of the runs apart.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string directory =
      std::string(temp) + "qb_console_bench_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(directory.c_str(), nullptr);
  SetCurrentDirectoryA(directory.c_str());

  // Start-up: process made to the title's prompt on the screen; Esc ends it.
  std::vector<double> starts;
  for (int i = 0; i < kStarts; ++i) {
    FillConsoleOutputCharacterW(output, L' ', 80 * 25, {origin_x, origin_y}, nullptr);
    const Clock::time_point start = Clock::now();
    Program program;
    if (!program.Start(argv[1])) return Fail(out, "uidemo.exe does not start");
    const double ms = WaitFor("PRESS SPACE BAR TO CONTINUE", start);
    if (ms < 0) return Fail(out, "no title screen");
    starts.push_back(ms);
    Press(27, VK_ESCAPE);
    if (!program.End()) return Fail(out, "Esc on the title did not end it");
  }

  // Key to screen: a digit typed into the menu's field and taken back with
  // Backspace, each key's cell read until it changed.
  Program program;
  if (!program.Start(argv[1])) return Fail(out, "uidemo.exe does not start");
  if (WaitFor("PRESS SPACE BAR TO CONTINUE", Clock::now()) < 0) return Fail(out, "no title");
  Press(L' ', VK_SPACE);
  if (WaitFor("MAIN MENU", Clock::now()) < 0) return Fail(out, "no menu");
  if (WaitFor("_", Clock::now(), 31, 19) < 0) return Fail(out, "no menu field");
  std::vector<double> keys;
  for (int i = 0; i < kKeys / 2; ++i) {
    Clock::time_point sent = Clock::now();
    Press(L'1', '1');
    double ms = WaitFor("1", sent, 31, 19);
    if (ms < 0) return Fail(out, "a typed digit never showed");
    keys.push_back(ms);
    sent = Clock::now();
    Press(L'\b', VK_BACK);
    ms = WaitFor("_", sent, 31, 19);
    if (ms < 0) return Fail(out, "Backspace never showed");
    keys.push_back(ms);
  }

  // The lone Esc: to the question on the screen, and N to take it back.
  std::vector<double> escapes;
  for (int i = 0; i < kEscapes; ++i) {
    const Clock::time_point sent = Clock::now();
    Press(27, VK_ESCAPE);
    const double ms = WaitFor("QUIT NOW? (Y/N)", sent);
    if (ms < 0) return Fail(out, "Esc never asked to quit");
    escapes.push_back(ms);
    Press(L'n', 'N');
    if (WaitFor("_", Clock::now(), 31, 19) < 0) return Fail(out, "N kept the question");
  }
  Press(27, VK_ESCAPE);
  WaitFor("QUIT NOW? (Y/N)", Clock::now());
  Press(L'y', 'Y');
  if (!program.End()) return Fail(out, "uidemo.exe did not end");

  std::fprintf(out, "start to the title's prompt shown, median of %d: %.1f ms (at most %.1f ms)\n",
               kStarts, Median(starts), *std::max_element(starts.begin(), starts.end()));
  std::fprintf(out, "key to screen, %d keys: median %.2f ms, 99th percentile %.2f ms\n", kKeys,
               Median(keys), Percentile99(keys));
  std::fprintf(out, "lone Esc to \"QUIT NOW? (Y/N)\" shown, %d times: median %.2f ms\n", kEscapes,
               Median(escapes));
  std::fclose(out);
  return 0;
}
