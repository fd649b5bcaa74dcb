/*
 * Edits a yes/no value through the shared key loop: the typing handler takes Y and N and ends the
 * field at once, while terminators go to the end handler, which can refuse them.
 */
#include "screenlib/yes_no_field.h"

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/internal/field_keys.h"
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
  // No cursor or text is passed, since this field is not on the line editor.
  const detail::FieldClicks clicks(x, y, 3);
  detail::RunFieldKeys([&] { GotoXY(x, y); },
                       [&](KeyCommand key) {
                         if (key != 'Y' && key != 'y' && key != 'N' && key != 'n')
                           return detail::FieldKey::kNotTyped;
                         value = (key == 'Y' || key == 'y') ? 1 : 0;
                         // kEnded stops the loop without running the end handler, so FieldNo must
                         // move here.
                         MoveField(cmdDown);
                         return detail::FieldKey::kEnded;
                       },
                       [](KeyCommand) { Click(); },
                       [&](KeyCommand key) {
                         // Forward needs an answer; back and out do not.
                         if (!IsAnswered(value) && IsForward(key)) {
                           Click();
                           // False keeps the loop waiting, with FieldNo unmoved.
                           return false;
                         }
                         MoveField(key);
                         return true;
                       });
  // Typing changed only the variable, so an answer replaces "___" here.
  WriteYesNoAt(value, x, y);
}

}   // namespace quarnelbrook
