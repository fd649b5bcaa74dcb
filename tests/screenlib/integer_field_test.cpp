#include <random>
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using IntegerFieldTest = ScreenlibTest;

constexpr uint8_t kX = 10, kY = 5;

const std::string kHome(keys::kHome), kEnd(keys::kEnd), kLeft(keys::kLeft), kRight(keys::kRight),
    kDel(keys::kDel), kUp(keys::kUp), kPgDn(keys::kPgDn), kPgUp(keys::kPgUp), kF9(keys::kF9);

// A case named by its starting value, width and keys.
template <typename Case>
std::string NameOf(const Case& c) {
  return std::to_string(c.value) + " w" + std::to_string(c.width) + " " +
         testing::PrintToString(c.keys);
}

// Keys typed into a field that then waits for the next one.
struct WaitCase {
  int16_t value;
  uint8_t width;
  std::string keys;
  std::string shown;   // the field's cells and the one behind it
  int cursor;          // the column where the next key is awaited
  int clicks;
  int beeps;
};

TEST_F(IntegerFieldTest, TheFieldShowsTheTextAndWaitsAtTheCursor) {
  const WaitCase cases[] = {
      {0, 5, "", "_____ ", 10, 0, 0},   // zero is the empty text
      {123, 5, "", "123__ ", 13, 0, 0},
      {-5, 4, "", "-5__ ", 12, 0, 0},
      {32767, 5, "", "32767 ", 15, 0, 0},
      {-9999, 5, "", "-9999 ", 15, 0, 0},
      {0, 5, "32768", "3276_ ", 14, 1, 0},   // past 32767: taken back
      {0, 5, "32767", "32767 ", 15, 0, 0},
      {4000, 5, kHome + "5", "4000_ ", 10, 1, 0},   // 54000 taken back
      {4000, 5, kHome + "2", "24000 ", 11, 0, 0},
      {0, 5, "-9999", "-9999 ", 15, 0, 0},
      {0, 5, "1-", "1____ ", 11, 1, 0},                // minus behind a digit
      {0, 5, "-" + kHome + "-", "-____ ", 10, 1, 0},   // a second minus
      {0, 5, "-" + kHome + "5", "-____ ", 10, 1, 0},   // a digit in front of it
      {0, 3, "123" + kHome + "-", "123 ", 10, 1, 0},   // a minus in a full field
      {0, 3, "1234", "123 ", 13, 1, 0},
      {0, 1, "-5", "- ", 11, 1, 0},
      {0, 5, "007", "007__ ", 13, 0, 0},   // leading zeros may be typed
      {123, 5, kLeft + "\b", "13___ ", 11, 0, 0},
      {123, 5, kLeft + kLeft + "9", "1923_ ", 12, 0, 0},
      {123, 5, kHome + kDel, "23___ ", 10, 0, 0},
      {123, 5, "\x19", "_____ ", 10, 0, 0},
      {123, 5, kHome, "123__ ", 10, 0, 0},
      {123, 5, kHome + "\x06", "123__ ", 13, 0, 0},   // ^F is End
      {123, 5, kHome + kLeft + "\b" + kEnd, "123__ ", 13, 2, 0},
      {123, 5, kRight + kDel, "123__ ", 13, 2, 0},
      {123, 5, "a \t+." + kF9 + "\x7f\xff", "123__ ", 13, 8, 0},
      {-12345, 5, "", "_____ ", 10, 0, 1},   // cannot be held: cleared
      {123, 2, "", "__ ", 10, 0, 1},
      {-5, 1, "", "_ ", 10, 0, 1},
      {7, 8, "", "7____   ", 11, 0, 0},   // five cells at most
  };
  RunCases(cases, NameOf<WaitCase>, [&](const WaitCase& c) {
    int16_t value = c.value;
    RunUntilWaiting([&] { EditInteger(value, c.width, kX, kY); });
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(CursorColumn(), c.cursor);
    EXPECT_EQ(CursorRow(), kY);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Bells(), c.beeps);
    EXPECT_EQ(FieldNo, 1);
  });
}

// A value the field cannot hold, shown by the caller as callers do before
// the field starts: none of its digits stays beside the empty field, and
// what the screen shows on return is the value.
TEST_F(IntegerFieldTest, AValueTooLongForTheFieldLeavesNoDigitOfItShown) {
  struct Case {
    int16_t value;
    uint8_t width;
    std::string keys;
    std::string shown;   // the cells the caller's text covered, and one more
    int16_t result;
  };
  const Case cases[] = {
      {12, 1, "", "_  ", 12},   // still waiting: the value is not yet changed
      {12, 1, "\r", "0  ", 0},
      {12, 1, "5\r", "5  ", 5},
      {123, 2, "\r", " 0  ", 0},
      {-12345, 5, "", "_____  ", -12345},
      {-12345, 5, "-9\r", "   -9  ", -9},
  };
  RunCases(cases, NameOf<Case>, [&](const Case& c) {
    int16_t value = c.value;
    WriteIntAt(value, c.width, kX, kY);
    if (c.keys.empty()) {
      RunUntilWaiting([&] { EditInteger(value, c.width, kX, kY); });
      EXPECT_EQ(CursorColumn(), kX);
    } else {
      EditInteger(value, c.width, kX, kY);
    }
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(Bells(), 1);
  });
}

// Keys that end with a terminator.
struct EndCase {
  int16_t value;
  uint8_t width;
  std::string keys;
  std::string shown;
  int16_t result;
  int16_t field_no;
  int clicks;
  int beeps;
};

TEST_F(IntegerFieldTest, EveryTerminatorStoresTheNumberAndShowsItRightAligned) {
  const EndCase cases[] = {
      {0, 5, "\r", "    0 ", 0, 2, 0, 0},
      {0, 5, "12\x1b", "   12 ", 12, EscapeMark, 0, 0},   // Esc stores too
      {0, 5, "-\r", "    0 ", 0, 2, 0, 0},
      {0, 5, "-0\r", "    0 ", 0, 2, 0, 0},
      {0, 5, "007\r", "    7 ", 7, 2, 0, 0},
      {0, 5, "-9999\r", "-9999 ", -9999, 2, 0, 0},
      {0, 5, "327678\r", "32767 ", 32767, 2, 1, 0},
      {5, 4, kUp, "   5 ", 5, 0, 0, 0},
      {5, 4, "\x05", "   5 ", 5, 0, 0, 0},
      {5, 4, kPgDn, "   5 ", 5, PageDownMark, 0, 0},
      {5, 4, "\x03", "   5 ", 5, PageDownMark, 0, 0},
      {5, 4, kPgUp, "   5 ", 5, PageUpMark, 0, 0},
      {5, 4, "\n", "   5 ", 5, 2, 0, 0},
      {5, 4, "\x18", "   5 ", 5, 2, 0, 0},
      {123, 3, "\x19\r", "  0 ", 0, 2, 0, 0},
      {-5, 4, "\r", "  -5 ", -5, 2, 0, 0},
      {-999, 4, "\r", "-999 ", -999, 2, 0, 0},
      {9, 1, "\r", "9 ", 9, 2, 0, 0},
      {-12345, 5, "\r", "    0 ", 0, 2, 0, 1},
      {0, 3, "-99\r", "-99 ", -99, 2, 0, 0},
      {0, 2, "-99\r", "-9 ", -9, 2, 1, 0},
  };
  RunCases(cases, NameOf<EndCase>, [&](const EndCase& c) {
    int16_t value = c.value;
    EditInteger(value, c.width, kX, kY);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Bells(), c.beeps);
  });
}

TEST_F(IntegerFieldTest, FieldsThatDoNotFitTheScreenStayOnIt) {
  // At column 78 only three cells are left on the row.
  Type("12345\r");
  int16_t value = 0;
  EditInteger(value, 5, 78, kY);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(Clicks(), 2);
  EXPECT_EQ(TextAt(78, kY, 3), "123");
  EXPECT_EQ(RowTrimmed(kY + 1), "");

  // A field of no cells takes no typing and writes nothing.
  ResetConsole();
  Type("5-\r");
  value = 42;
  EditInteger(value, 0, kX, kY);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Clicks(), 2);
  EXPECT_EQ(FieldNo, 2);
  EXPECT_EQ(RowTrimmed(kY), "");
}

// The values typing can reach in each width.
int PowerOfTen(int n) {
  int p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}
int Lowest(int width) {
  if (width == 0) return 0;
  return width == 5 ? -9999 : -(PowerOfTen(width - 1) - 1);
}
int Highest(int width) {
  return width == 5 ? 32767 : PowerOfTen(width) - 1;
}

TEST_F(IntegerFieldTest, RandomKeysKeepTheValueWithinReachOfTheWidth) {
  std::mt19937 random(20261222);
  for (uint8_t width : {0, 1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(int{width});
    const int cells = width > 5 ? 5 : width;
    ResetConsole();
    Type(RandomKeys(random, 3000, {"0123456789", "", ""}));
    WriteAt("########", kX + cells, kY);
    int16_t value = 0;
    int calls = 0;
    while (backend_.KeysLeft() > 0) {
      FieldNo = 1;
      EditInteger(value, width, kX, kY);
      ++calls;
      ASSERT_GE(value, Lowest(cells));
      ASSERT_LE(value, Highest(cells));
      ASSERT_TRUE(FieldNo == 0 || FieldNo == 2 || FieldNo == PageDownMark ||
                  FieldNo == PageUpMark || FieldNo == EscapeMark);
      const std::string shown = cells == 0 ? "" : IntToText(value, static_cast<uint8_t>(cells));
      ASSERT_EQ(TextAt(kX, kY, cells + 8), shown + "########");
      ASSERT_EQ(RowTrimmed(kY + 1), "");
      ASSERT_EQ(RowTrimmed(kY - 1), "");
    }
    EXPECT_GT(calls, 10);
  }
}

}   // namespace
