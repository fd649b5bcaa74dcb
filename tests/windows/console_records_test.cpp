// The console's own records to and from the portable forms the pure parts
// take: every field carried over, the other events left out.
#include "windows/console_records.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

using namespace quarnelbrook::detail;

namespace {

INPUT_RECORD KeyRecord(BOOL down, WORD repeats, WORD virtual_key, WORD scan_code, WCHAR typed,
                       DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent = {down, repeats, virtual_key, scan_code, {typed}, state};
  return record;
}

TEST(ConsoleRecordsTest, KeyEventsCarryEveryFieldInOrder) {
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  const std::vector<INPUT_RECORD> records = {
      focus,
      KeyRecord(TRUE, 3, VK_F1, 0x3B, 0, LEFT_ALT_PRESSED | ENHANCED_KEY),
      resize,
      KeyRecord(FALSE, 1, 'A', 0x1E, L'\u00E9', SHIFT_PRESSED | NUMLOCK_ON),
  };
  const std::vector<ConsoleKeyEvent> keys = KeyEventsOf(records);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].key_down);
  EXPECT_EQ(keys[0].repeat_count, 3);
  EXPECT_EQ(keys[0].virtual_key_code, VK_F1);
  EXPECT_EQ(keys[0].virtual_scan_code, 0x3B);
  EXPECT_EQ(keys[0].character, 0);
  EXPECT_EQ(keys[0].control_key_state, static_cast<uint32_t>(LEFT_ALT_PRESSED | ENHANCED_KEY));
  EXPECT_FALSE(keys[1].key_down);
  EXPECT_EQ(keys[1].virtual_key_code, 'A');
  EXPECT_EQ(keys[1].virtual_scan_code, 0x1E);
  EXPECT_EQ(keys[1].character, u'\u00E9');
  EXPECT_EQ(keys[1].control_key_state, static_cast<uint32_t>(SHIFT_PRESSED | NUMLOCK_ON));

  EXPECT_TRUE(HoldsBufferSizeChange(records));
  EXPECT_FALSE(HoldsBufferSizeChange(std::vector<INPUT_RECORD>{focus, records[1]}));
}

// The key as the console reports it, through the conversion, is the key the
// translation's table names.
// GCC 12 at -O3 takes `codes`, which its member initializers fill, for
// uninitialized once it inlines the vector's copy of them: a false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(ConsoleRecordsTest, ARecordTranslatesAsItsPortableForm) {
  const INPUT_RECORD alt_x = KeyRecord(TRUE, 1, 'X', 0x2D, L'x', LEFT_ALT_PRESSED);
  const PcKeyCodes codes = TranslateKey(KeyEventOf(alt_x.Event.KeyEvent));
  EXPECT_EQ(std::vector<int>(codes.codes, codes.codes + codes.count), (std::vector<int>{0, 45}));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(ConsoleRecordsTest, CellsAndPositionsAsTheConsolesOwn) {
  const CHAR_INFO cell = CharInfoOf(ConsoleCell{u'\u2554', 0x1E});
  EXPECT_EQ(cell.Char.UnicodeChar, L'\u2554');
  EXPECT_EQ(cell.Attributes,
            BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY);
  const COORD at = CoordOf(BufferPosition{79, 299});
  EXPECT_EQ(at.X, 79);
  EXPECT_EQ(at.Y, 299);
}

}   // namespace
