// Console key events to the PC's key codes: the code page 437 character for
// typed text, 0 and the scan code (console/pc_keys.h) for an extended key.
// Portable: the events are the console's own key records' fields, with the
// console's values (windows/console_records.h converts and checks them).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quarnelbrook::detail {

// One key event as the console reports it.
struct ConsoleKeyEvent {
  bool key_down = false;
  uint16_t repeat_count = 1;
  uint16_t virtual_key_code = 0;
  uint16_t virtual_scan_code = 0;
  char16_t character = 0;   // a UTF-16 unit; 0 when the key types none
  uint32_t control_key_state = 0;
};

// The console's virtual key codes and control key states, as <windows.h>
// numbers them.
namespace console_key {
inline constexpr uint16_t kCancel = 0x03, kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10,
                          kMenu = 0x12, kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23,
                          kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                          kInsert = 0x2D, kDelete = 0x2E, kNumpad7 = 0x67, kF1 = 0x70, kF2 = 0x71,
                          kF3 = 0x72, kF4 = 0x73, kF5 = 0x74, kF6 = 0x75, kF7 = 0x76, kF8 = 0x77,
                          kF9 = 0x78, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B, kOemPlus = 0xBB,
                          kOemComma = 0xBC, kOemMinus = 0xBD;
inline constexpr uint32_t kRightAltPressed = 0x0001, kLeftAltPressed = 0x0002,
                          kRightCtrlPressed = 0x0004, kLeftCtrlPressed = 0x0008,
                          kShiftPressed = 0x0010, kNumLockOn = 0x0020, kEnhancedKey = 0x0100;
}   // namespace console_key

// What one key event gives: no code (a key let go, a modifier alone, a
// character the PC has no code for), one code, or 0 and a scan code.
struct PcKeyCodes {
  uint8_t count = 0;
  uint8_t codes[2] = {0, 0};
};

// One press, as the console reports it; a repeat count is the caller's.
PcKeyCodes TranslateKey(const ConsoleKeyEvent& key);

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

// A key held down while the program is busy comes as one event with a
// repeat count; no person holds a key long enough for a count above
// kHeldKeyRepeats, which counts as that many typed characters instead (a
// paste, then). Of a record's repeats at most kMostRepeatsKept are kept,
// more than a field or a row holds, so that a read of such records stays
// small.
inline constexpr int kHeldKeyRepeats = 32;
inline constexpr int kMostRepeatsKept = 256;

// The key codes of the key events read at once, repeats counted, appended
// to `out`. A console puts a pasted text into its input at once, where a
// person's keys come a few at a time: the codes of a read that brings more
// than `typed_at_most` typed characters (a key held down is one) are marked
// with `paste`, the others with 0. True when they were.
bool TranslateRead(std::span<const ConsoleKeyEvent> keys, uint32_t paste, int typed_at_most,
                   std::vector<MarkedKeyCode>& out);

}   // namespace quarnelbrook::detail
