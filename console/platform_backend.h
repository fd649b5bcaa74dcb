// The backend of the platform a program is made for, for a main that runs
// on whichever platform it is built for:
//
//   UseBackend(&PlatformBackend());
//   InitConsole();
//
// Not a part of the console library: the platform supplies it to each
// program made with its qb_add_program (cmake/platforms.cmake).
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The platform's one backend of the process.
ConsoleBackend& PlatformBackend();

}   // namespace quarnelbrook
