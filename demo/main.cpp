// uidemo: the demonstration program of the screen and date libraries, on
// the console of the platform it is built for (the terminal it was started
// from, a Windows console, a web page).
#include "console/platform_backend.h"
#include "demo/main_menu.h"

using namespace quarnelbrook;

int main() {
  UseBackend(&PlatformBackend());
  RunProgram();
}
