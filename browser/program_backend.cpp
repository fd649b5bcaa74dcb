// PlatformBackend for a program made with this platform's qb_add_program.
#include "browser/browser_backend.h"
#include "console/platform_backend.h"

namespace quarnelbrook {

ConsoleBackend& PlatformBackend() {
  return BrowserBackend();
}

}   // namespace quarnelbrook
