/*
 * Copies Win32 input records into plain structs, and turns cells and positions into the structs
 * the console calls take. The functions keep no state and read their spans without altering them,
 * so one batch of records can go through the key, mouse and size checks in any order. Codes and
 * flag masks are copied unchanged, with no translation table; the assertions on the constants are
 * what make that correct.
 */
#include "windows/console_records.h"

#include <algorithm>

namespace quarnelbrook::detail {

namespace {

namespace key = console_key;
static_assert(key::kCancel == VK_CANCEL && key::kBack == VK_BACK && key::kTab == VK_TAB &&
              key::kReturn == VK_RETURN && key::kShift == VK_SHIFT && key::kMenu == VK_MENU &&
              key::kEscape == VK_ESCAPE && key::kPrior == VK_PRIOR && key::kNext == VK_NEXT &&
              key::kEnd == VK_END && key::kHome == VK_HOME && key::kLeft == VK_LEFT &&
              key::kUp == VK_UP && key::kRight == VK_RIGHT && key::kDown == VK_DOWN &&
              key::kInsert == VK_INSERT && key::kDelete == VK_DELETE &&
              key::kNumpad7 == VK_NUMPAD7 && key::kOemPlus == VK_OEM_PLUS &&
              key::kOemComma == VK_OEM_COMMA && key::kOemMinus == VK_OEM_MINUS);
static_assert(key::kF1 == VK_F1 && key::kF2 == VK_F2 && key::kF3 == VK_F3 && key::kF4 == VK_F4 &&
              key::kF5 == VK_F5 && key::kF6 == VK_F6 && key::kF7 == VK_F7 && key::kF8 == VK_F8 &&
              key::kF9 == VK_F9 && key::kF10 == VK_F10 && key::kF11 == VK_F11 &&
              key::kF12 == VK_F12);
// KeyEventOf copies the whole mask, so each flag must match bit for bit: left Ctrl with Shift
// arrives as 0x0008 | 0x0010 = 0x0018.
static_assert(key::kRightAltPressed == RIGHT_ALT_PRESSED &&
              key::kLeftAltPressed == LEFT_ALT_PRESSED &&
              key::kRightCtrlPressed == RIGHT_CTRL_PRESSED &&
              key::kLeftCtrlPressed == LEFT_CTRL_PRESSED && key::kShiftPressed == SHIFT_PRESSED &&
              key::kNumLockOn == NUMLOCK_ON && key::kEnhancedKey == ENHANCED_KEY);

namespace attribute = console_attribute;
static_assert(attribute::kForegroundBlue == FOREGROUND_BLUE &&
              attribute::kForegroundGreen == FOREGROUND_GREEN &&
              attribute::kForegroundRed == FOREGROUND_RED &&
              attribute::kForegroundIntensity == FOREGROUND_INTENSITY &&
              attribute::kBackgroundBlue == BACKGROUND_BLUE &&
              attribute::kBackgroundGreen == BACKGROUND_GREEN &&
              attribute::kBackgroundRed == BACKGROUND_RED &&
              attribute::kBackgroundIntensity == BACKGROUND_INTENSITY);

static_assert(console_mouse::kLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED &&
              console_mouse::kMoved == MOUSE_MOVED && console_mouse::kDoubleClick == DOUBLE_CLICK);

// Lets the casts in KeyEventOf and CharInfoOf keep every UTF-16 unit whole.
static_assert(sizeof(WCHAR) == sizeof(char16_t));

}   // namespace

ConsoleKeyEvent KeyEventOf(const KEY_EVENT_RECORD& key) {
  // BOOL is an int, so any nonzero value counts as down. The repeat count is carried, not
  // expanded: a record with a count of 3 stays one event.
  return {key.bKeyDown != FALSE,
          key.wRepeatCount,
          key.wVirtualKeyCode,
          key.wVirtualScanCode,
          static_cast<char16_t>(key.uChar.UnicodeChar),
          key.dwControlKeyState};
}

std::vector<ConsoleKeyEvent> KeyEventsOf(std::span<const INPUT_RECORD> records) {
  std::vector<ConsoleKeyEvent> keys;
  for (const INPUT_RECORD& record : records) {
    // Event is a union, so the type is tested before the member is read. Releases are kept as well
    // as presses.
    if (record.EventType == KEY_EVENT) keys.push_back(KeyEventOf(record.Event.KeyEvent));
  }
  return keys;
}

std::vector<ConsoleMouseEvent> MouseEventsOf(std::span<const INPUT_RECORD> records) {
  std::vector<ConsoleMouseEvent> events;
  for (const INPUT_RECORD& record : records) {
    if (record.EventType != MOUSE_EVENT) continue;
    const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
    events.push_back({mouse.dwButtonState,
                      mouse.dwEventFlags,
                      {mouse.dwMousePosition.X, mouse.dwMousePosition.Y}});
  }
  return events;
}

bool HoldsBufferSizeChange(std::span<const INPUT_RECORD> records) {
  // An empty span gives false.
  return std::any_of(records.begin(), records.end(), [](const INPUT_RECORD& record) {
    return record.EventType == WINDOW_BUFFER_SIZE_EVENT;
  });
}

CHAR_INFO CharInfoOf(const ConsoleCell& cell) {
  CHAR_INFO out{};
  out.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
  out.Attributes = cell.attributes;
  return out;
}

COORD CoordOf(BufferPosition position) {
  // SHORT has 16 bits, so column and row must lie within -32768 to 32767 to survive the casts.
  return {static_cast<SHORT>(position.column), static_cast<SHORT>(position.row)};
}

}   // namespace quarnelbrook::detail
