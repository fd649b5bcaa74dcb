// uidemo.exe: the demonstration program of the screen and date libraries,
// in the Windows console it was started from.
#include "demo/main_menu.h"
#include "windows/windows_backend.h"

using namespace quarnelbrook;

int main() {
  quarnelbrook::UseBackend(&quarnelbrook::WindowsBackend());
  RunProgram();
}
