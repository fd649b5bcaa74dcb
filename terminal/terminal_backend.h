// The console on a POSIX terminal: the backend a program chooses to run on
// the terminal it was started from.
//
//   UseBackend(&TerminalBackend());
//   InitConsole();
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The one terminal backend of the process. It takes the terminal over at
// InitConsole and gives it back, as it found it, on every way out.
ConsoleBackend& TerminalBackend();

}   // namespace quarnelbrook
