/*
 * Every writer places the cursor first and then writes from there through the console, so each
 * call moves the cursor.
 */
#include "screenlib/screen_output.h"

#include "console/console.h"

namespace quarnelbrook {

void WriteAt(std::string_view text, uint8_t x, uint8_t y) {
  GotoXY(x, y);
  WriteText(text.substr(0, kMaxLineText));
}

void ClearLine(uint8_t x, uint8_t y) {
  GotoXY(x, y);
  ClearEol();
}

void WriteIntAt(int16_t value, uint8_t width, uint8_t x, uint8_t y) {
  GotoXY(x, y);
  WriteInt(value, width);
}

void WriteRealAt(double value, uint8_t width, uint8_t decimals, uint8_t x, uint8_t y) {
  GotoXY(x, y);
  WriteReal(value, width, decimals);
}

bool IsAnswered(uint8_t value) {
  return value != Unanswered;
}

void WriteYesNoAt(uint8_t value, uint8_t x, uint8_t y) {
  GotoXY(x, y);
  // Tested before the non-zero case, because Unanswered is 128 and would otherwise show as YES.
  if (!IsAnswered(value)) {
    WriteText("___");
  } else if (value != 0) {
    WriteText("YES");
  } else {
    // The trailing blank overwrites the third cell of an earlier YES or ___.
    WriteText("NO ");
  }
}

}   // namespace quarnelbrook
