#include "windows/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarnelbrook::detail;
using namespace quarnelbrook::detail::console_key;

namespace {

constexpr uint32_t kShiftHeld = kShiftPressed, kCtrlHeld = kLeftCtrlPressed,
                   kAltHeld = kLeftAltPressed, kAltGrHeld = kRightAltPressed | kLeftCtrlPressed;

struct Case {
  const char* what;
  bool down;
  uint16_t virtual_key;
  char16_t typed;
  uint32_t state;
  std::vector<int> codes;
};

// Each row a key event as a console reports it, and the PC's codes for it.
const Case kCases[] = {
    {"a", true, 'A', u'a', 0, {'a'}},
    {"A", true, 'A', u'A', kShiftHeld, {'A'}},
    {"Enter", true, kReturn, u'\r', 0, {13}},
    {"Backspace", true, kBack, u'\b', 0, {8}},
    {"Tab", true, kTab, u'\t', 0, {9}},
    {"Shift+Tab", true, kTab, u'\t', kShiftHeld, {0, 15}},
    {"Esc with its character", true, kEscape, 27, 0, {27}},
    {"Esc without one", true, kEscape, 0, 0, {27}},
    {"Ctrl+C is a key", true, 'C', 3, kCtrlHeld, {3}},
    {"Ctrl+Y", true, 'Y', 25, kCtrlHeld, {25}},
    {"e acute, by the code page", true, 0, u'\u00E9', 0, {130}},
    {"a line glyph", true, 0, u'\u2502', 0, {179}},
    {"a character the code page lacks", true, 0, u'\u20AC', 0, {}},
    {"half a surrogate pair", true, 0, 0xD83D, 0, {}},
    {"F1", true, kF1, 0, 0, {0, 59}},
    {"Shift+F1", true, kF1, 0, kShiftHeld, {0, 84}},
    {"Ctrl+F10", true, kF10, 0, kCtrlHeld, {0, 103}},
    {"Alt+F4", true, kF4, 0, kAltHeld, {0, 107}},
    {"F11", true, kF11, 0, 0, {0, 133}},
    {"Shift+F12", true, kF12, 0, kShiftHeld, {0, 136}},
    {"grey Home", true, kHome, 0, kEnhancedKey, {0, 71}},
    {"keypad Home, Num Lock off", true, kHome, 0, 0, {0, 71}},
    {"keypad 7, Num Lock on", true, kNumpad7, u'7', kNumLockOn, {'7'}},
    {"Up", true, kUp, 0, kEnhancedKey, {0, 72}},
    {"PgUp", true, kPrior, 0, kEnhancedKey, {0, 73}},
    {"Ctrl+Left", true, kLeft, 0, kCtrlHeld | kEnhancedKey, {0, 115}},
    {"Right", true, kRight, 0, kEnhancedKey, {0, 77}},
    {"End", true, kEnd, 0, kEnhancedKey, {0, 79}},
    {"Down", true, kDown, 0, kEnhancedKey, {0, 80}},
    {"Alt+PgDn", true, kNext, 0, kAltHeld | kEnhancedKey, {0, 161}},
    {"Ins", true, kInsert, 0, kEnhancedKey, {0, 82}},
    {"Ctrl+Del", true, kDelete, 0, kCtrlHeld | kEnhancedKey, {0, 147}},
    {"Alt+x", true, 'X', u'x', kAltHeld, {0, 45}},
    {"Alt+X, the layout typing nothing", true, 'X', 0, kAltHeld, {0, 45}},
    {"Alt+1", true, '1', u'1', kAltHeld, {0, 120}},
    {"Alt+-", true, kOemMinus, u'-', kAltHeld, {0, 130}},
    {"Alt+=", true, kOemPlus, u'=', kAltHeld, {0, 131}},
    {"Alt with a key the PC gives nothing for", true, kOemComma, u',', kAltHeld, {}},
    {"AltGr typing @", true, 'Q', u'@', kAltGrHeld, {'@'}},
    {"Shift alone", true, kShift, 0, kShiftHeld, {}},
    {"a key let go", false, 'A', u'a', 0, {}},
    {"Alt let go with a character composed on the keypad", false, kMenu, u'\u00FC', 0, {129}},
};

TEST(KeyTranslationTest, EveryKindOfKeyGivesThePcCodes) {
  for (const Case& c : kCases) {
    ConsoleKeyEvent key;
    key.key_down = c.down;
    key.virtual_key_code = c.virtual_key;
    key.character = c.typed;
    key.control_key_state = c.state;
    const PcKeyCodes got = TranslateKey(key);
    EXPECT_EQ(std::vector<int>(got.codes, got.codes + got.count), c.codes) << c.what;
  }
}

ConsoleKeyEvent Key(bool down, uint16_t virtual_key, char16_t typed, uint16_t repeats = 1) {
  ConsoleKeyEvent key;
  key.key_down = down;
  key.repeat_count = repeats;
  key.virtual_key_code = virtual_key;
  key.character = typed;
  return key;
}

TEST(KeyTranslationTest, AReadOfMoreThanOneTypedCharacterIsAPaste) {
  struct Case {
    const char* what;
    std::vector<ConsoleKeyEvent> keys;
    std::vector<MarkedKeyCode> codes;
  };
  const Case kCases[] = {
      {"one key, pressed and let go", {Key(true, 'A', u'a'), Key(false, 'A', u'a')}, {{'a', 0}}},
      {"a key held down, its repeats in one record",
       {Key(true, 'B', u'b', 3)},
       {{'b', 0}, {'b', 0}, {'b', 0}}},
      {"an extended key and one character",
       {Key(true, kF1, 0), Key(true, 'C', u'c')},
       {{0, 0}, {59, 0}, {'c', 0}}},
      {"a pasted text, its line break Enter",
       {Key(true, 'A', u'a'), Key(false, 'A', u'a'), Key(true, 0, u'\u00E9'),
        Key(false, 0, u'\u00E9'), Key(true, kReturn, u'\r')},
       {{'a', 7}, {130, 7}, {13, 7}}},
  };
  for (const Case& c : kCases) {
    std::vector<MarkedKeyCode> codes = {{'x', 0}};   // what the queue held before stays
    const bool pasted = TranslateRead(c.keys, 7, 1, codes);
    std::vector<MarkedKeyCode> expected = {{'x', 0}};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(codes, expected) << c.what;
    EXPECT_EQ(pasted, c.codes.back().paste != 0) << c.what;
  }
}

// Keys typed while the program was busy come in one read too: as many as a
// person could have typed by then are keys, more are a paste.
TEST(KeyTranslationTest, KeysTypedWhileTheProgramWasBusyAreNoPaste) {
  const std::vector<ConsoleKeyEvent> three = {Key(true, 'A', u'a'), Key(false, 'A', u'a'),
                                              Key(true, 'B', u'b'), Key(true, 'C', u'c')};
  struct Case {
    uint64_t busy_ms;
    bool pasted;
  };
  const Case kCases[] = {{0, true}, {59, true}, {60, false}, {100, false}, {5000, false}};
  for (const Case& c : kCases) {
    std::vector<MarkedKeyCode> codes;
    EXPECT_EQ(TranslateRead(three, 7, TypedAtMost(c.busy_ms), codes), c.pasted)
        << "busy for " << c.busy_ms << " ms";
    const uint32_t paste = c.pasted ? 7 : 0;
    EXPECT_EQ(codes, (std::vector<MarkedKeyCode>{{'a', paste}, {'b', paste}, {'c', paste}}))
        << "busy for " << c.busy_ms << " ms";
  }
}

// A record whose repeat count no held key gives (an injected one) is a
// paste, so its refused keys cost one click, and it is kept small: a read of
// 512 such records, as many as the backend takes at once, holds a few
// hundred thousand codes, not 33 million. A key held down while the program
// was busy stays a typed key.
TEST(KeyTranslationTest, ARepeatCountNoHeldKeyGivesIsABoundedPaste) {
  struct Case {
    const char* what;
    uint16_t repeats;
    bool pasted;
  };
  const Case kCases[] = {
      {"held down a little", 3, false},
      {"held down about a second", 32, false},
      {"more than a held key gives", 33, true},
      {"the most a record can say", 65535, true},
  };
  for (const Case& c : kCases) {
    std::vector<MarkedKeyCode> codes;
    EXPECT_EQ(
        TranslateRead(std::vector<ConsoleKeyEvent>{Key(true, 'X', u'x', c.repeats)}, 7, 1, codes),
        c.pasted)
        << c.what;
    ASSERT_GE(codes.size(), std::min<size_t>(c.repeats, 80)) << c.what << ": fills a row";
    EXPECT_LE(codes.size(), 256u) << c.what;
    for (const MarkedKeyCode& code : codes) {
      ASSERT_EQ(code, (MarkedKeyCode{'x', c.pasted ? 7u : 0u})) << c.what;
    }
  }
  const std::vector<ConsoleKeyEvent> records(512, Key(true, 'X', u'x', 65535));
  std::vector<MarkedKeyCode> codes;
  EXPECT_TRUE(TranslateRead(records, 7, 1, codes));
  EXPECT_LE(codes.size() * sizeof(MarkedKeyCode), size_t{1} << 20);
}

}   // namespace
