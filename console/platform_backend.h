// The backend of the platform a program is made for, for a main that runs
// on whichever platform it is built for:
//
//   UseBackend(&PlatformBackend());
//   InitConsole();
//
// Not a part of the console library: the build supplies it to each program
// made with quarnelbrook_add_program, from the CMake package
// (QuarnelbrookProgram.cmake) or the project's own qb_add_program.
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The platform's one backend of the process.
ConsoleBackend& PlatformBackend();

}   // namespace quarnelbrook
