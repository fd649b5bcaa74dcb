// uidemo: the demonstration program of the screen and date libraries.
#include "console/console_backend.h"
#include "demo/main_menu.h"

int main() {
  UseBackend(&TerminalBackend());
  RunProgram();
}
