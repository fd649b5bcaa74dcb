// The end-to-end test's program for the break key in a Windows console: it
// shows on row 10 the code of each key it reads and on row 11 whether the
// break check is on. The check starts off, so a 3 is a key like any other;
// the key 'b' switches it on, and a 3 read then ends the program (exit code
// 255) by the console's own way out. The key 'q' returns from main.
#include <string>

#include "console/console.h"
#include "windows/windows_backend.h"

using namespace quarnelbrook;

namespace {

// Rows in the middle, which stay in the window when the buffer scrolls by
// one at the program's end.
constexpr uint8_t kKeysRow = 10;

void Show(const std::string& codes, bool break_check) {
  GotoXY(1, kKeysRow);
  WriteText("Keys:" + codes);
  ClearEol();
  GotoXY(1, kKeysRow + 1);
  WriteText(break_check ? "Break check on" : "Break check off");
  ClearEol();
}

}   // namespace

int main() {
  UseBackend(&WindowsBackend());
  InitConsole();
  SetBreakCheck(false);
  ClearScreen();
  std::string codes;
  bool break_check = false;
  Show(codes, break_check);
  for (;;) {
    const auto key = static_cast<uint8_t>(ReadKey());
    codes += ' ' + std::to_string(key);
    if (key == 'b') {
      break_check = true;
      SetBreakCheck(true);
    }
    Show(codes, break_check);
    if (key == 'q') return 0;
  }
}
