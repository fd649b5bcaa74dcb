// The console's test page: every colour pair and the conversions, until the
// demonstration screens are built on it.
#include "console/console.h"

int main() {
  InitConsole();
  SetBreakCheck(false);
  ClearScreen();
  WriteText("Console test page - press any key to end");
  for (uint8_t background = 0; background < 8; ++background) {
    GotoXY(1, static_cast<uint8_t>(3 + background));
    for (uint8_t color = 0; color < 16; ++color) {
      SetTextColor(color);
      SetTextBackground(background);
      WriteText(IntToText(color, 3));
    }
  }
  SetTextColor(7);
  SetTextBackground(0);
  GotoXY(1, 13);
  WriteText("RealToText(3.14159, 8, 3) = ");
  WriteReal(3.14159, 8, 3);
  GotoXY(1, 15);
  ReadKey();
  ExitProgram(0);
}
