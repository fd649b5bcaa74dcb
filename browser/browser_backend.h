// The console in a web page: the screen model drawn on a canvas, keys from
// the page's keyboard events, tones through Web Audio, today's date from the
// browser, and the program's record files in the browser's storage. The
// page's scripts (browser/page/, put together by page_main.js) do the
// drawing and the listening; this side hands them the model and waits on
// them without freezing the page.
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The one browser backend of the program, for a program built with
// Emscripten and started by the page:
//
//   UseBackend(&BrowserBackend());
//   InitConsole();
ConsoleBackend& BrowserBackend();

}   // namespace quarnelbrook
