// A program for the end-to-end tests only. It draws every colour pair and
// the PC glyphs, then shows each key code it reads. The key '~' does what
// the first argument names: exit, error, return, abort, segv, fpe, throw,
// tone or delay. Further arguments: "nohup" ignores hang-up signals,
// "escape-wait=ms" sets how long an Esc waits for the rest of a sequence.
#include <signal.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "terminal/terminal_backend.h"
#include "testing/testing.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

constexpr uint8_t kCodesTop = 13;   // rows 13-21 hold the codes read
constexpr uint8_t kCodesRows = 9;

void DrawPage() {
  SetTextColor(15);
  SetTextBackground(1);
  ClearScreen();   // every blank, the last cell too, in white on blue
  for (uint8_t background = 0; background < 8; ++background) {
    GotoXY(1, static_cast<uint8_t>(background + 1));
    for (uint8_t color = 0; color < 16; ++color) {
      SetTextColor(color);
      SetTextBackground(background);
      WriteText(IntToText(color, 4));
    }
  }
  GotoXY(70, 1);
  SetTextColor(16 + 14);   // blinking yellow
  SetTextBackground(1);
  WriteText("BLINK");
  SetTextColor(15);
  SetTextBackground(1);
  GotoXY(1, 10);
  for (int code = 128; code < 208; ++code) WriteChar(static_cast<char>(code));
  GotoXY(1, 11);
  for (int code = 208; code < 256; ++code) WriteChar(static_cast<char>(code));
  for (int code = 1; code < 32; ++code) {
    if (code != 7 && code != 8 && code != 10 && code != 13) WriteChar(static_cast<char>(code));
  }
  WriteChar(127);
  GotoXY(1, 24);
  WriteText("row 24");
  GotoXY(1, 25);
  WriteText("row 25");
}

void ShowCodes(const std::vector<int>& codes) {
  const SystemDate date = GetSystemDate();
  GotoXY(1, 12);
  WriteText("Keys: " + std::to_string(codes.size()) + "  Mode: " + std::to_string(GetVideoMode()) +
            "  Date: " + std::to_string(date.year) + "-" + IntToText(date.month) + "-" +
            IntToText(date.day));
  ClearEol();
  // The latest codes that fit, cut at a code; 79 to a row so none wraps.
  constexpr size_t kRowWidth = 79;
  std::string text;
  for (size_t i = codes.size(); i-- > 0;) {
    const std::string next = std::to_string(codes[i]) + (text.empty() ? "" : " ") + text;
    if (next.size() > kCodesRows * kRowWidth) break;
    text = next;
  }
  for (uint8_t row = 0; row < kCodesRows; ++row) {
    GotoXY(1, static_cast<uint8_t>(kCodesTop + row));
    const size_t from = row * kRowWidth;
    if (from < text.size()) WriteText(text.substr(from, kRowWidth));
    ClearEol();
  }
  GotoXY(10, 22);
}

// Returns true when main should return.
bool Act(const std::string& action) {
  if (action == "exit") ExitProgram(3);
  if (action == "error") RunTimeError(101, "probe");
  if (action == "return") return true;
  if (action == "abort") std::abort();
  if (action == "segv") raise(SIGSEGV);
  if (action == "fpe") raise(SIGFPE);
  if (action == "throw") throw std::runtime_error("uncaught");
  if (action == "tone") {
    StartTone(440);
    Delay(50);
    StopTone();
  }
  if (action == "delay") {
    // Shown as the delay starts: the console draws before it waits.
    static int delays = 0;
    GotoXY(1, 23);
    WriteText("Delays: " + std::to_string(++delays));
    Delay(400);
  }
  return false;
}

}   // namespace

int main(int argc, char** argv) {
  const std::string action = argc > 1 ? argv[1] : "exit";
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "nohup") signal(SIGHUP, SIG_IGN);
    if (option.rfind("escape-wait=", 0) == 0) SetEscapeWait(std::stoi(option.substr(12)));
  }
  UseBackend(&TerminalBackend());
  InitConsole();
  SetBreakCheck(false);
  SetBorderColor(12);
  DrawPage();
  std::vector<int> codes;
  ShowCodes(codes);
  bool scan_code_next = false;   // 126 after a 0 is Alt+7, not '~'
  for (;;) {
    const auto key = static_cast<uint8_t>(ReadKey());
    codes.push_back(key);
    const bool is_scan_code = scan_code_next;
    scan_code_next = !is_scan_code && key == 0;
    if (key == '~' && !is_scan_code && Act(action)) return 0;
    ShowCodes(codes);
  }
}
