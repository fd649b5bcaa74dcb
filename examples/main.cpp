// member_form: the membership form on the terminal.
#include "console/console.h"
#include "console/console_backend.h"
#include "member_form.h"
#include "screenlib/screenlib.h"

int main() {
  UseBackend(&TerminalBackend());
  InitConsole();
  SetBreakCheck(false);
  ScreenBackground = 1;
  ScreenForeground = 14;
  ApplyColors();

  Member member;
  if (EditMemberForm(member)) {
    ShowMemberSummary(member);
  } else {
    WriteAt("Cancelled: nothing was kept.", 15, 15);
  }
  FieldNo = 1;
  Pause();
  ClearScreen();
  ExitProgram(0);
}
