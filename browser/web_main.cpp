// uidemo in a web page: the demonstration on the browser console.
#include "browser/browser_backend.h"
#include "console/console_backend.h"
#include "demo/main_menu.h"

int main() {
  UseBackend(&BrowserBackend());
  RunProgram();
}
