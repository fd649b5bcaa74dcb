#include "windows/key_translation.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace quarnelbrook::detail {

namespace {

struct ExtendedKeyOfVk {
  uint16_t virtual_key;
  PcKey key;
};

// The keypad's keys with Num Lock off come as these too, without the
// enhanced-key flag, as on the PC.
constexpr ExtendedKeyOfVk kExtendedKeys[] = {
    {console_key::kF1, kF1},      {console_key::kF2, kF2},       {console_key::kF3, kF3},
    {console_key::kF4, kF4},      {console_key::kF5, kF5},       {console_key::kF6, kF6},
    {console_key::kF7, kF7},      {console_key::kF8, kF8},       {console_key::kF9, kF9},
    {console_key::kF10, kF10},    {console_key::kF11, kF11},     {console_key::kF12, kF12},
    {console_key::kHome, kHome},  {console_key::kUp, kUp},       {console_key::kPrior, kPgUp},
    {console_key::kLeft, kLeft},  {console_key::kRight, kRight}, {console_key::kEnd, kEnd},
    {console_key::kDown, kDown},  {console_key::kNext, kPgDn},   {console_key::kInsert, kIns},
    {console_key::kDelete, kDel},
};

constexpr uint8_t kEscapeCode = 27;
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
PcKeyCodes Typed(char16_t typed) {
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
uint8_t AltCharacter(char16_t typed, uint16_t virtual_key) {
  if (typed > 0 && typed < 128 && AltScanCode(static_cast<uint8_t>(typed)) != 0) {
    return static_cast<uint8_t>(typed);
  }
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    return static_cast<uint8_t>(virtual_key);
  }
  if (virtual_key == console_key::kOemMinus) return '-';
  if (virtual_key == console_key::kOemPlus) return '=';
  return 0;
}

}   // namespace

PcKeyCodes TranslateKey(const ConsoleKeyEvent& key) {
  using namespace console_key;
  const char16_t typed = key.character;
  // A character composed on the keypad with Alt arrives as Alt is let go.
  if (!key.key_down) return key.virtual_key_code == kMenu ? Typed(typed) : None();

  const uint32_t state = key.control_key_state;
  const bool shift = (state & kShiftPressed) != 0;
  const bool ctrl = (state & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  const bool alt = (state & (kLeftAltPressed | kRightAltPressed)) != 0;
  // AltGr is reported as right Alt with left Ctrl; what it types is text.
  const bool alt_gr =
      (state & kRightAltPressed) != 0 && (state & kLeftCtrlPressed) != 0 && typed != 0;

  for (const ExtendedKeyOfVk& entry : kExtendedKeys) {
    if (entry.virtual_key == key.virtual_key_code) {
      return Extended(ScanCodeOf(entry.key, shift, ctrl, alt));
    }
  }
  if (key.virtual_key_code == kTab && shift && !ctrl && !alt) return Extended(kShiftTabScanCode);
  // Some consoles give Esc no character.
  if (key.virtual_key_code == kEscape) return One(kEscapeCode);
  if (alt && !ctrl && !alt_gr) {
    const uint8_t scan_code = AltScanCode(AltCharacter(typed, key.virtual_key_code));
    return scan_code != 0 ? Extended(scan_code) : None();
  }
  return Typed(typed);
}

int TypedAtMost(uint64_t busy_ms) {
  constexpr uint64_t kQuickestKeyMs = 30;
  return static_cast<int>(std::min<uint64_t>(1 + busy_ms / kQuickestKeyMs, 1 << 20));
}

bool TranslateRead(std::span<const ConsoleKeyEvent> keys, uint32_t paste, int typed_at_most,
                   std::vector<MarkedKeyCode>& out) {
  const size_t first = out.size();
  int typed = 0;   // events that typed a character; a key held down is one
  for (const ConsoleKeyEvent& key : keys) {
    const PcKeyCodes codes = TranslateKey(key);
    const int repeats = std::clamp<int>(key.repeat_count, 1, kMostRepeatsKept);
    if (codes.count == 1) typed += key.repeat_count > kHeldKeyRepeats ? repeats : 1;
    for (int repeat = 0; repeat < repeats; ++repeat) {
      for (int i = 0; i < codes.count; ++i) out.push_back({codes.codes[i], 0});
    }
  }
  if (typed <= typed_at_most) return false;
  for (size_t i = first; i < out.size(); ++i) out[i].paste = paste;
  return true;
}

}   // namespace quarnelbrook::detail
