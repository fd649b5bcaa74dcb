/*
 * Tests EditText, which edits the caller's string in place within a field of at most max_length
 * cells. Free cells show as underscores while the editor waits and as blanks once a terminator has
 * ended it. The tables check both states, and further tests cover the right edge of the screen,
 * the limit of 80 characters and long random scripts. Because the string changes with each key,
 * Esc ends the edit but does not undo it.
 */
#include <random>
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using TextFieldTest = ScreenlibTest;

// The field starts in column 10, so the expected cursor column is 10 plus the characters in front
// of the cursor.
constexpr uint8_t kX = 10, kY = 5;

const std::string kHome(keys::kHome), kLeft(keys::kLeft), kUp(keys::kUp), kF9(keys::kF9);

struct WaitCase {
  std::string text;
  uint8_t max_length;
  std::string keys;
  std::string after;   // the caller's text, edited in place
  std::string shown;   // the field's cells and the one behind it
  int cursor;
  int clicks;
};

// Keys that can do nothing click and leave the text alone. After Home in abc, Left and backspace
// are refused, three moves right reach the end and the fourth is refused, three clicks in all.
// Typing inserts, so a full field refuses a character even with the cursor on its first cell.
TEST_F(TextFieldTest, TheFieldShowsTheTextAndWaitsAtTheCursor) {
  const WaitCase cases[] = {
      {"", 15, "", "", std::string(15, '_') + " ", 10, 0},
      {"abc", 5, "", "abc", "abc__ ", 13, 0},
      {"abc", 5, kHome + "X", "Xabc", "Xabc_ ", 11, 0},   // the rest shifts right
      {"abc", 5, kLeft + "XY", "abXYc", "abXYc ", 14, 0},
      {"abcde", 5, kHome + "X", "abcde", "abcde ", 10, 1},   // full, wherever the cursor is
      {"abcde", 5, "X", "abcde", "abcde ", 15, 1},
      {"", 5, " ~", " ~", " ~___ ", 12, 0},   // blank and tilde are typed
      {"", 5, "\x7f\x80\xff\x02\t" + kF9, "", "_____ ", 10, 6},
      {"abc", 5, "\x19", "", "_____ ", 10, 0},
      {"abc", 5, kLeft + "\b", "ac", "ac___ ", 11, 0},
      {"abc", 5, kHome + "\x07", "bc", "bc___ ", 10, 0},
      {"abc", 5, kHome + kLeft + "\b\x04\x04\x04\x04", "abc", "abc__ ", 13, 3},
      {"", 0, "ab", "", " ", 10, 2},                   // no cells: nothing goes in
      {"abcdefgh", 5, "", "abcde", "abcde ", 15, 0},   // a longer text is cut
  };
  const auto name = [](const WaitCase& c) {
    return c.text + " m" + std::to_string(c.max_length) + " " + testing::PrintToString(c.keys);
  };
  RunCases(cases, name, [&](const WaitCase& c) {
    std::string text = c.text;
    // The editor is abandoned while it waits, yet `text` already holds the changes made so far.
    RunUntilWaiting([&] { EditText(text, c.max_length, kX, kY); });
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(CursorColumn(), c.cursor);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(FieldNo, 1);
  });
}

struct EndCase {
  std::string text;
  uint8_t max_length;
  std::string keys;
  std::string after;
  std::string shown;
  int16_t field_no;
  int cursor;   // behind the field, wherever the edit left off
};

// The cursor ends at the column of the field plus its length, whatever the text: 10 + 15 = 25 for
// the empty one, and 15 for a field of five even after Home.
TEST_F(TextFieldTest, TheTerminatorLeavesTheTextWithBlanksBehindIt) {
  const EndCase cases[] = {
      {"", 15, "\r", "", std::string(16, ' '), 2, 25},
      {"abc", 5, "\r", "abc", "abc   ", 2, 15},
      {"abc", 5, "de\x1b", "abcde", "abcde ", EscapeMark, 15},   // Esc keeps the edit
      {"abc", 5, "\x19\x1b", "", "      ", EscapeMark, 15},
      {"abc", 5, kUp, "abc", "abc   ", 0, 15},
      {"abc", 5, "\x12", "abc", "abc   ", PageUpMark, 15},
      {"abc", 5, "\x03", "abc", "abc   ", PageDownMark, 15},
      {"abcde", 5, kHome + "\r", "abcde", "abcde ", 2, 15},   // full: nothing written
  };
  const auto name = [](const EndCase& c) { return c.text + " " + testing::PrintToString(c.keys); };
  RunCases(cases, name, [&](const EndCase& c) {
    std::string text = c.text;
    EditText(text, c.max_length, kX, kY);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(CursorColumn(), c.cursor);
    EXPECT_EQ(Clicks(), 0);
  });
}

// A character written in column 80 could carry the cursor to the next row, so both parts also
// check that the row below stays blank.
TEST_F(TextFieldTest, AFieldEndingAtColumn80StaysOnItsRow) {
  std::string text = "abc";
  Type("\b");
  RunUntilWaiting([&] {
    // The cursor waits on column 80 while the field is full, then on the
    // freed cell.
    EditText(text, 3, 78, kY);
  });
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(TextAt(78, kY, 3), "ab_");
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), kY);
  EXPECT_EQ(RowTrimmed(kY + 1), "");

  // The second part needs a fresh console, because the first one left its editor in the middle and
  // its text on the row.
  ResetConsole();
  text = "";
  Type("abcdefg\r");   // ten cells asked for, five left on the row
  EditText(text, 10, 76, kY);
  EXPECT_EQ(text, "abcde");
  // The f and the g find no cell and are refused.
  EXPECT_EQ(Clicks(), 2);
  EXPECT_EQ(TextAt(76, kY, 5), "abcde");
  EXPECT_EQ(RowTrimmed(kY + 1), "");
}

// Of the 81 characters typed, 80 are stored and the last one clicks. The field fills the row
// exactly.
TEST_F(TextFieldTest, AMaximumAbove80CountsAs80) {
  std::string text;
  Type(std::string(81, 'x') + "\r");
  EditText(text, 200, 1, kY);
  EXPECT_EQ(text, std::string(80, 'x'));
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(RowText(kY), std::string(80, 'x'));
  EXPECT_EQ(RowTrimmed(kY + 1), "");
}

TEST_F(TextFieldTest, RandomKeysKeepTheTextWithinTheField) {
  std::mt19937 random(7);
  for (uint8_t max_length : {0, 1, 5, 15, 80}) {
    SCOPED_TRACE(int{max_length});
    // A field of 80 cells fits on the row only from column 1.
    const uint8_t x = max_length == 80 ? 1 : kX;
    ResetConsole();
    Type(RandomKeys(random, 3000, {"", "", ""}));
    // Marks the cells behind the field, which no key may overwrite. The longest field has none
    // behind it on its row.
    if (max_length < 80) WriteAt("########", static_cast<uint8_t>(x + max_length), kY);
    std::string text;
    // Every pass edits the text the last one left. The closing Esc of the script lets the last
    // call return.
    while (backend_.KeysLeft() > 0) {
      FieldNo = 1;
      EditText(text, max_length, x, kY);
      ASSERT_LE(text.size(), max_length);
      // Only printable ASCII may get in, whether char is signed or not: codes from 128 up are
      // either negative or above 126.
      for (char ch : text) ASSERT_TRUE(ch >= 32 && ch <= 126) << int{ch};
      ASSERT_NE(FieldNo, 1);
      // The length check above must come first, as this unsigned subtraction would wrap to a huge
      // count for a longer text.
      std::string shown = text + std::string(max_length - text.size(), ' ');
      if (max_length < 80) shown += "########";
      ASSERT_EQ(TextAt(x, kY, static_cast<int>(shown.size())), shown);
      ASSERT_EQ(RowTrimmed(kY + 1), "");
    }
  }
}

}   // namespace
