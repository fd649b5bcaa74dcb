// The testing component: what tests and tools use to run screens with no
// host to show them, apart from the headers every program includes.
//
//   VirtualBackend backend;   // testing/virtual_backend.h
//   UseBackend(&backend);
//   ResetScreenModel();
//   InitConsole();
#pragma once

#include "console/console.h"
#include "console/console_backend.h"
#include "testing/virtual_backend.h"

namespace quarnelbrook {

// Puts the console back to its power-on state: a blank light-grey-on-black
// screen, the cursor at 1, 1, no extended key half read. For tests and tools
// that run many sessions.
void ResetScreenModel();

// How long the backend waits after an Esc for the rest of a key sequence
// (25 ms unless changed here), on a platform whose keys come as bytes: that
// platform's folder supplies it (qb_testing_hook), elsewhere it is not there.
void SetEscapeWait(int ms);

}   // namespace quarnelbrook
