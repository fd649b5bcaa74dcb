// uidemo in a web page: the demonstration on the browser console.
#include "browser/browser_backend.h"
#include "demo/main_menu.h"

using namespace quarnelbrook;

int main() {
  quarnelbrook::UseBackend(&quarnelbrook::BrowserBackend());
  RunProgram();
}
