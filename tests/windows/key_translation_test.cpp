/*
 * Feeds hand-made console key events to the translation into PC key codes and compares what comes
 * out. The first test passes single events to TranslateKey. The other two pass whole reads to
 * TranslateRead, which appends marked codes to a queue and says whether the read was a paste:
 * first with a fixed limit of one typed character, then with the limit TypedAtMost gives for the
 * time the program was busy. Paste number 7 need only differ from 0, the mark of a typed key.
 */
#include "windows/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarnelbrook::detail;

namespace {

// A console reports AltGr as right Alt together with left Ctrl, so a character typed with both
// must win over either: AltGr+Q typing @ has to give '@', neither an Alt code nor a Ctrl one.
constexpr DWORD kShift = SHIFT_PRESSED, kCtrl = LEFT_CTRL_PRESSED, kAlt = LEFT_ALT_PRESSED,
                kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, kNumLock = NUMLOCK_ON,
                kEnhanced = ENHANCED_KEY;

// One key event and the codes expected from it. A typed of 0 is a key that brings no character. An
// extended key gives two codes, 0 and then its own number, as F1 gives 0, 59; empty codes mean
// that the event must give nothing.
struct Case {
  const char* what;
  bool down;
  WORD virtual_key;
  WCHAR typed;
  DWORD state;
  std::vector<int> codes;
};

// Each row a key event as a console reports it, and the PC's codes for it.
const Case kCases[] = {
    {"a", true, 'A', L'a', 0, {'a'}},
    {"A", true, 'A', L'A', kShift, {'A'}},
    {"Enter", true, VK_RETURN, L'\r', 0, {13}},
    {"Backspace", true, VK_BACK, L'\b', 0, {8}},
    {"Tab", true, VK_TAB, L'\t', 0, {9}},
    {"Shift+Tab", true, VK_TAB, L'\t', kShift, {0, 15}},
    {"Esc with its character", true, VK_ESCAPE, 27, 0, {27}},
    {"Esc without one", true, VK_ESCAPE, 0, 0, {27}},
    {"Ctrl+C is a key", true, 'C', 3, kCtrl, {3}},
    {"Ctrl+Y", true, 'Y', 25, kCtrl, {25}},
    {"e acute, by the code page", true, 0, L'\u00E9', 0, {130}},
    {"a line glyph", true, 0, L'\u2502', 0, {179}},
    {"a character the code page lacks", true, 0, L'\u20AC', 0, {}},
    {"half a surrogate pair", true, 0, 0xD83D, 0, {}},
    {"F1", true, VK_F1, 0, 0, {0, 59}},
    {"Shift+F1", true, VK_F1, 0, kShift, {0, 84}},
    {"Ctrl+F10", true, VK_F10, 0, kCtrl, {0, 103}},
    {"Alt+F4", true, VK_F4, 0, kAlt, {0, 107}},
    {"F11", true, VK_F11, 0, 0, {0, 133}},
    {"Shift+F12", true, VK_F12, 0, kShift, {0, 136}},
    {"grey Home", true, VK_HOME, 0, kEnhanced, {0, 71}},
    {"keypad Home, Num Lock off", true, VK_HOME, 0, 0, {0, 71}},
    {"keypad 7, Num Lock on", true, VK_NUMPAD7, L'7', kNumLock, {'7'}},
    {"Up", true, VK_UP, 0, kEnhanced, {0, 72}},
    {"PgUp", true, VK_PRIOR, 0, kEnhanced, {0, 73}},
    {"Ctrl+Left", true, VK_LEFT, 0, kCtrl | kEnhanced, {0, 115}},
    {"Right", true, VK_RIGHT, 0, kEnhanced, {0, 77}},
    {"End", true, VK_END, 0, kEnhanced, {0, 79}},
    {"Down", true, VK_DOWN, 0, kEnhanced, {0, 80}},
    {"Alt+PgDn", true, VK_NEXT, 0, kAlt | kEnhanced, {0, 161}},
    {"Ins", true, VK_INSERT, 0, kEnhanced, {0, 82}},
    {"Ctrl+Del", true, VK_DELETE, 0, kCtrl | kEnhanced, {0, 147}},
    {"Alt+x", true, 'X', L'x', kAlt, {0, 45}},
    {"Alt+X, the layout typing nothing", true, 'X', 0, kAlt, {0, 45}},
    {"Alt+1", true, '1', L'1', kAlt, {0, 120}},
    {"Alt+-", true, VK_OEM_MINUS, L'-', kAlt, {0, 130}},
    {"Alt+=", true, VK_OEM_PLUS, L'=', kAlt, {0, 131}},
    {"Alt with a key the PC gives nothing for", true, VK_OEM_COMMA, L',', kAlt, {}},
    {"AltGr typing @", true, 'Q', L'@', kAltGr, {'@'}},
    {"Shift alone", true, VK_SHIFT, 0, kShift, {}},
    {"a key let go", false, 'A', L'a', 0, {}},
    {"Alt let go with a character composed on the keypad", false, VK_MENU, L'\u00FC', 0, {129}},
};

TEST(KeyTranslationTest, EveryKindOfKeyGivesThePcCodes) {
  for (const Case& c : kCases) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = c.down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = c.virtual_key;
    key.uChar.UnicodeChar = c.typed;
    key.dwControlKeyState = c.state;
    const PcKeyCodes got = TranslateKey(key);
    // Only the first count entries are taken, so an event without codes compares equal to an empty
    // list.
    EXPECT_EQ(std::vector<int>(got.codes, got.codes + got.count), c.codes) << c.what;
  }
}

// The control key state stays 0, so these events carry no Shift, Ctrl or Alt.
INPUT_RECORD KeyRecord(bool down, WORD virtual_key, WCHAR typed, WORD repeats = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeats;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = typed;
  return record;
}

// What counts against the limit of 1 is typed characters, not codes or records. F1 with one c
// gives three codes and is no paste, nor is a held b repeated three times in one record; a, e
// acute and Enter are three characters, and each gets the mark.
TEST(KeyTranslationTest, AReadOfMoreThanOneTypedCharacterIsAPaste) {
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  struct Case {
    const char* what;
    std::vector<INPUT_RECORD> records;
    std::vector<MarkedKeyCode> codes;
  };
  const Case kCases[] = {
      {"one key, pressed and let go",
       {KeyRecord(true, 'A', L'a'), KeyRecord(false, 'A', L'a')},
       {{'a', 0}}},
      {"a key held down, its repeats in one record",
       {KeyRecord(true, 'B', L'b', 3)},
       {{'b', 0}, {'b', 0}, {'b', 0}}},
      {"an extended key and one character",
       {KeyRecord(true, VK_F1, 0), KeyRecord(true, 'C', L'c'), resize},
       {{0, 0}, {59, 0}, {'c', 0}}},
      {"a pasted text, its line break Enter",
       {KeyRecord(true, 'A', L'a'), KeyRecord(false, 'A', L'a'), KeyRecord(true, 0, L'\u00E9'),
        KeyRecord(false, 0, L'\u00E9'), KeyRecord(true, VK_RETURN, L'\r')},
       {{'a', 7}, {130, 7}, {13, 7}}},
  };
  for (const Case& c : kCases) {
    std::vector<MarkedKeyCode> codes = {{'x', 0}};   // what the queue held before stays
    const bool pasted = TranslateRead(c.records, 7, 1, codes);
    std::vector<MarkedKeyCode> expected = {{'x', 0}};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(codes, expected) << c.what;
    // Within a row the codes are either all marked or all unmarked, so the last one tells whether
    // a paste is expected.
    EXPECT_EQ(pasted, c.codes.back().paste != 0) << c.what;
  }
}

// Keys typed while the program was busy come in one read too: as many as a
// person could have typed by then are keys, more are a paste.
TEST(KeyTranslationTest, KeysTypedWhileTheProgramWasBusyAreNoPaste) {
  // Four records but three characters, since letting go of a types nothing.
  const std::vector<INPUT_RECORD> three = {KeyRecord(true, 'A', L'a'), KeyRecord(false, 'A', L'a'),
                                           KeyRecord(true, 'B', L'b'), KeyRecord(true, 'C', L'c')};
  struct Case {
    uint64_t busy_ms;
    bool pasted;
  };
  // The limit reaches three characters at 60 ms: after 59 ms the three are still too many and are
  // marked 7, after 60 ms they are keys marked 0.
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

}   // namespace
