// The end-to-end test's program for the break key in a Windows console: it
// shows on row 1 the code of each key it reads and on row 2 whether the
// break check is on. The check starts off, so a 3 is a key like any other;
// the key 'b' switches it on, and a 3 read then ends the program (exit code
// 255) by the console's own way out.
#include <string>

#include "console/console.h"
#include "windows/windows_backend.h"

using namespace quarnelbrook;

namespace {

void Show(const std::string& codes, bool break_check) {
  GotoXY(1, 1);
  WriteText("Keys:" + codes);
  ClearEol();
  GotoXY(1, 2);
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
  }
}
