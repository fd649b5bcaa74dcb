#include "windows/key_translation.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace quarnelbrook::detail {

namespace {

struct ExtendedKeyOfVk {
  WORD virtual_key;
  PcKey key;
};

// The keypad's keys with Num Lock off come as these too, without the
// enhanced-key flag, as on the PC.
constexpr ExtendedKeyOfVk kExtendedKeys[] = {
    {VK_F1, kF1},      {VK_F2, kF2},       {VK_F3, kF3},     {VK_F4, kF4},     {VK_F5, kF5},
    {VK_F6, kF6},      {VK_F7, kF7},       {VK_F8, kF8},     {VK_F9, kF9},     {VK_F10, kF10},
    {VK_F11, kF11},    {VK_F12, kF12},     {VK_HOME, kHome}, {VK_UP, kUp},     {VK_PRIOR, kPgUp},
    {VK_LEFT, kLeft},  {VK_RIGHT, kRight}, {VK_END, kEnd},   {VK_DOWN, kDown}, {VK_NEXT, kPgDn},
    {VK_INSERT, kIns}, {VK_DELETE, kDel},
};

constexpr uint8_t kEscape = 27;
constexpr uint8_t kShiftTabScanCode = 15;

PcKeyCodes One(uint8_t code) {
  return PcKeyCodes{1, {code, 0}};
}
PcKeyCodes None() {
  return PcKeyCodes{};
}

// A typed character as the PC's code: ASCII as itself, the rest by the
// code page; none for a character the code page lacks (and for half of a
// surrogate pair, which it lacks too).
PcKeyCodes Typed(WCHAR typed) {
  if (typed == 0) return None();
  if (typed < 128) return One(static_cast<uint8_t>(typed));
  const uint8_t code = PcOfUnicode(static_cast<char32_t>(typed));
  return code != 0 ? One(code) : None();
}
PcKeyCodes Extended(uint8_t scan_code) {
  return PcKeyCodes{2, {0, scan_code}};
}

// The character Alt was held with, for its scan code: the one typed when it
// is a letter, a digit, '-' or '=', else the key's own (a layout may type
// nothing or something else with Alt).
uint8_t AltCharacter(WCHAR typed, WORD virtual_key) {
  if (typed > 0 && typed < 128 && AltScanCode(static_cast<uint8_t>(typed)) != 0) {
    return static_cast<uint8_t>(typed);
  }
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    return static_cast<uint8_t>(virtual_key);
  }
  if (virtual_key == VK_OEM_MINUS) return '-';
  if (virtual_key == VK_OEM_PLUS) return '=';
  return 0;
}

}   // namespace

PcKeyCodes TranslateKey(const KEY_EVENT_RECORD& key) {
  const WCHAR typed = key.uChar.UnicodeChar;
  // A character composed on the keypad with Alt arrives as Alt is let go.
  if (!key.bKeyDown) return key.wVirtualKeyCode == VK_MENU ? Typed(typed) : None();

  const DWORD state = key.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // AltGr is reported as right Alt with left Ctrl; what it types is text.
  const bool alt_gr =
      (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0 && typed != 0;

  for (const ExtendedKeyOfVk& entry : kExtendedKeys) {
    if (entry.virtual_key == key.wVirtualKeyCode) {
      return Extended(ScanCodeOf(entry.key, shift, ctrl, alt));
    }
  }
  if (key.wVirtualKeyCode == VK_TAB && shift && !ctrl && !alt) return Extended(kShiftTabScanCode);
  // Some consoles give Esc no character.
  if (key.wVirtualKeyCode == VK_ESCAPE) return One(kEscape);
  if (alt && !ctrl && !alt_gr) {
    const uint8_t scan_code = AltScanCode(AltCharacter(typed, key.wVirtualKeyCode));
    return scan_code != 0 ? Extended(scan_code) : None();
  }
  return Typed(typed);
}

int TypedAtMost(uint64_t busy_ms) {
  constexpr uint64_t kQuickestKeyMs = 30;
  return static_cast<int>(std::min<uint64_t>(1 + busy_ms / kQuickestKeyMs, 1 << 20));
}

bool TranslateRead(std::span<const INPUT_RECORD> records, uint32_t paste, int typed_at_most,
                   std::vector<MarkedKeyCode>& out) {
  const size_t first = out.size();
  int typed = 0;   // records that typed a character; a key held down is one
  for (const INPUT_RECORD& record : records) {
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const PcKeyCodes codes = TranslateKey(key);
    const int repeats = key.wRepeatCount > 1 ? key.wRepeatCount : 1;
    if (codes.count == 1) ++typed;
    for (int repeat = 0; repeat < repeats; ++repeat) {
      for (int i = 0; i < codes.count; ++i) out.push_back({codes.codes[i], 0});
    }
  }
  if (typed <= typed_at_most) return false;
  for (size_t i = first; i < out.size(); ++i) out[i].paste = paste;
  return true;
}

}   // namespace quarnelbrook::detail
