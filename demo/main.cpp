// uidemo: the demonstration program of the screen and date libraries, on
// the terminal it was started from.
#include "demo/main_menu.h"
#include "terminal/terminal_backend.h"

using namespace quarnelbrook;

int main() {
  quarnelbrook::UseBackend(&quarnelbrook::TerminalBackend());
  RunProgram();
}
