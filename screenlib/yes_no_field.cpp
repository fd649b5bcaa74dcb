#include "screenlib/yes_no_field.h"

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/navigation.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"

namespace quarnelbrook {

namespace {

bool IsForward(KeyCommand key) {
  return key == cmdEnter || key == cmdDown || key == cmdPageDown;
}

}   // namespace

void EditYesNo(uint8_t& value, uint8_t x, uint8_t y) {
  WriteYesNoAt(value, x, y);
  for (;;) {
    GotoXY(x, y);
    KeyCommand key;
    ReadCommand(key);
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      value = (key == 'Y' || key == 'y') ? 1 : 0;
      MoveField(cmdDown);
      break;
    }
    if (TerminatorKeys.Contains(key) && (IsAnswered(value) || !IsForward(key))) {
      MoveField(key);
      break;
    }
    Click();
  }
  WriteYesNoAt(value, x, y);
}

}   // namespace quarnelbrook
