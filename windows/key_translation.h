// Console key events to the PC's key codes: the code page 437 character for
// typed text, 0 and the scan code (console/pc_keys.h) for an extended key.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quarnelbrook::detail {

// What one key event gives: no code (a key let go, a modifier alone, a
// character the PC has no code for), one code, or 0 and a scan code.
struct PcKeyCodes {
  uint8_t count = 0;
  uint8_t codes[2] = {0, 0};
};

// One press, as the console reports it; a repeat count is the caller's.
PcKeyCodes TranslateKey(const KEY_EVENT_RECORD& key);

}   // namespace quarnelbrook::detail
