// PlatformBackend for a program made with this platform's qb_add_program.
#include "console/platform_backend.h"
#include "windows/windows_backend.h"

namespace quarnelbrook {

ConsoleBackend& PlatformBackend() {
  return WindowsBackend();
}

}   // namespace quarnelbrook
