// member_form: the membership form on the terminal. Every library name is
// written in full here, the way a program with names of its own would.
#include "console/console.h"
#include "member_form.h"
#include "screenlib/screenlib.h"
#include "terminal/terminal_backend.h"

namespace qb = quarnelbrook;

int main() {
  qb::UseBackend(&qb::TerminalBackend());
  qb::InitConsole();
  qb::SetBreakCheck(false);
  qb::ScreenBackground = 1;
  qb::ScreenForeground = 14;
  qb::ApplyColors();

  Member member;
  const bool accepted = EditMemberForm(member);
  qb::ClearLine(1, 20);   // the form's key hint, which the pause below does not follow
  if (accepted) {
    ShowMemberSummary(member);
  } else {
    qb::WriteAt("Cancelled: nothing was kept.", 15, 15);
  }
  qb::FieldNo = 1;
  qb::Pause();
  qb::ClearScreen();
  qb::ExitProgram(0);
}
