// The Windows backend: the one a program chooses to run in the console
// window it was started from.
//
//   UseBackend(&WindowsBackend());
//   InitConsole();
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The one Windows console backend of the process. It takes the console over
// at InitConsole and gives it back, as it found it, on every way out.
ConsoleBackend& WindowsBackend();

}   // namespace quarnelbrook
