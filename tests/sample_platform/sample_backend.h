// The console over two files: each screen shown is written to a file as
// text, and the keys are read from another.
//
//   UseBackend(&SampleBackend());
//   InitConsole();
#pragma once

#include "console/console_backend.h"

namespace quarnelbrook {

// The one sample backend of the process. Its files are named by the
// environment: QB_SAMPLE_KEYS (sample_keys unless set), which holds one key
// code a byte, an extended key as 0 and its scan code; QB_SAMPLE_FRAMES
// (sample_frames), to which every screen shown is added as a line
// "frame N, cursor X,Y" and the 25 rows, without their trailing blanks, in
// UTF-8. The screen at the end follows as "last frame". A key is read when
// the screen before it has been shown, as if typed; at the end of the keys
// the program ends as when a host's input goes away. No sound; a delay
// passes at once; the record files are those of the working directory.
ConsoleBackend& SampleBackend();

}   // namespace quarnelbrook
