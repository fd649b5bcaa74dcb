/*
 * Turns terminating commands into changes of FieldNo and, once a screen's fields are done, turns
 * FieldNo into a step of ScreenNo.
 */
#include "screenlib/navigation.h"

#include "screenlib/commands.h"

namespace quarnelbrook {

int16_t FieldNo = 0;
int16_t ScreenNo = 0;

void MoveField(int16_t command) {
  switch (command) {
    case cmdEnter:
    case cmdDown:
      FieldNo = static_cast<int16_t>(FieldNo + 1);
      break;
    case cmdUp:
      FieldNo = static_cast<int16_t>(FieldNo - 1);
      break;
    case cmdPageDown:
      FieldNo = PageDownMark;
      break;
    case cmdPageUp:
      FieldNo = PageUpMark;
      break;
    case cmdEscape:
      FieldNo = EscapeMark;
      break;
    default:
      break;
  }
}

void NextScreen() {
  // Up from field 1 gives 0 and page back gives -999, so both land here.
  if (FieldNo <= 0) {
    ScreenNo = static_cast<int16_t>(ScreenNo - 1);
  } else if (FieldNo == EscapeMark) {
    ScreenNo = EscapeMark;
  } else {
    // PageDownMark, 999, needs no case of its own: it is positive like any field number.
    ScreenNo = static_cast<int16_t>(ScreenNo + 1);
  }
}

}   // namespace quarnelbrook
