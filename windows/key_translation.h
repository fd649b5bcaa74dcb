// Console key events to the PC's key codes: the code page 437 character for
// typed text, 0 and the scan code (console/pc_keys.h) for an extended key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace quarnelbrook::detail {

// What one key event gives: no code (a key let go, a modifier alone, a
// character the PC has no code for), one code, or 0 and a scan code.
struct PcKeyCodes {
  uint8_t count = 0;
  uint8_t codes[2] = {0, 0};
};

// One press, as the console reports it; a repeat count is the caller's.
PcKeyCodes TranslateKey(const KEY_EVENT_RECORD& key);

// A key code with the paste it came in; 0 when typed.
struct MarkedKeyCode {
  uint8_t code;
  uint32_t paste;
  friend bool operator==(const MarkedKeyCode&, const MarkedKeyCode&) = default;
};

// The most characters a person types while the program is busy for
// `busy_ms` without waiting for input: one, and one more for each 30 ms,
// quicker than the fastest repeat of a key held down.
int TypedAtMost(uint64_t busy_ms);

// The key codes of input records read at once, repeats counted, appended to
// `out`. A console puts a pasted text into its input at once, where a
// person's keys come a few at a time: the codes of a read that brings more
// than `typed_at_most` typed characters (a key held down is one) are marked
// with `paste`, the others with 0. True when they were.
bool TranslateRead(std::span<const INPUT_RECORD> records, uint32_t paste, int typed_at_most,
                   std::vector<MarkedKeyCode>& out);

}   // namespace quarnelbrook::detail
