// The testing component: what tests and tools use to run screens without a
// terminal, apart from the headers every program includes.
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

// How long the terminal backend waits after an Esc for the rest of a key
// sequence (25 ms unless changed here). Where the terminal backend is built.
void SetEscapeWait(int ms);

}   // namespace quarnelbrook
