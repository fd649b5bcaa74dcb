// PlatformBackend for a program made with this platform's qb_add_program.
#include "console/platform_backend.h"
#include "terminal/terminal_backend.h"

namespace quarnelbrook {

ConsoleBackend& PlatformBackend() {
  return TerminalBackend();
}

}   // namespace quarnelbrook
