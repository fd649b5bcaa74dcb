/*
 * Tests EditReal, which edits a number as text inside a fixed field and stores it when a
 * terminator key arrives. One table stops the editor while it waits and checks the raw text,
 * cursor and sounds; another lets it finish and checks the stored value, its formatted display and
 * FieldNo. The remaining tests cover values and field sizes that do not fit, and long random
 * scripts. The rule behind the numbers is that the decimals and the point are reserved, and the
 * part in front of the point, minus sign included, gets the rest of the width.
 */
#include <cmath>
#include <random>
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using RealFieldTest = ScreenlibTest;

// With the field starting in column 10, a cursor column of 14 means four characters stand in front
// of the cursor.
constexpr uint8_t kX = 10, kY = 5;

// Strings and not views, so that the tables can join them with +; the zero byte that begins each
// key is kept.
const std::string kHome(keys::kHome), kLeft(keys::kLeft), kRight(keys::kRight), kEnd(keys::kEnd);

// A case named by its starting value, width, decimals and keys.
template <typename Case>
std::string NameOf(const Case& c) {
  return std::to_string(c.value) + " w" + std::to_string(c.width) + " d" +
         std::to_string(c.decimals) + " " + testing::PrintToString(c.keys);
}

// Describes an edit caught in the middle: `cursor` is the screen column where it waits, `clicks`
// counts refused keys and `beeps` counts the times the text was thrown away.
struct WaitCase {
  double value;
  uint8_t width;
  uint8_t decimals;
  std::string keys;
  std::string shown;   // the field's cells and the one behind it
  int cursor;
  int clicks;
  int beeps;
};

// Width 11 with 3 decimals leaves 11 - 3 - 1 = 7 characters in front of the point, so the eighth
// digit clicks, and after a minus the seventh does. A point may leave at most 3 digits behind it:
// in 12345 it is ignored after the 1, but taken after the 2, giving 12.345. Deleting the point of
// 12345.678 would leave eight digits in front, so the field is emptied with a beep.
TEST_F(RealFieldTest, TheFieldShowsTheTextAndWaitsAtTheCursor) {
  const WaitCase cases[] = {
      {0, 11, 3, "", "___________ ", 10, 0, 0},
      {12.5, 11, 3, "", "12.5_______ ", 14, 0, 0},
      {100, 11, 3, "", "100________ ", 13, 0, 0},
      {0.25, 11, 3, "", ".25________ ", 13, 0, 0},
      {-0.5, 11, 3, "", "-0.5_______ ", 14, 0, 0},
      {120, 11, 0, "", "120________ ", 13, 0, 0},
      {0, 11, 3, "12345678", "1234567____ ", 17, 1, 0},
      {0, 11, 3, "1234567.1234", "1234567.123 ", 21, 1, 0},
      {0, 11, 3, "12345" + kHome + kRight + ".", "12345______ ", 11, 0, 0},   // silent
      {0, 11, 3, "12345" + kHome + kRight + kRight + ".", "12.345_____ ", 13, 0, 0},
      {0, 11, 3, "1.2.", "1.2________ ", 13, 0, 0},   // a second point is silent
      {0, 11, 3, "-" + kHome + "-", "-__________ ", 10, 1, 0},
      {0, 11, 3, "1-", "1__________ ", 11, 1, 0},
      {0, 11, 3, "-" + kHome + "5", "-__________ ", 10, 1, 0},
      {0, 11, 3, "-" + kHome + ".", "-__________ ", 10, 0, 0},
      {0, 11, 3, "1234567" + kHome + "-", "1234567____ ", 10, 1, 0},   // no room for it
      {0, 11, 3, "-123456", "-123456____ ", 17, 0, 0},
      {0, 11, 3, "-1234567", "-123456____ ", 17, 1, 0},
      {0, 11, 3, "1.5" + kHome + "-", "-1.5_______ ", 11, 0, 0},
      {0, 11, 3, "a ,e+\t", "___________ ", 10, 6, 0},
      // The point deleted between two full parts: cleared before the next key.
      {12345.678, 11, 3, kLeft + kLeft + kLeft + "\b", "___________ ", 10, 0, 1},
      {12345.678, 11, 3, kLeft + kLeft + kLeft + "\b5", "5__________ ", 11, 0, 1},
      {12345678.5, 11, 3, "", "___________ ", 10, 0, 1},   // too long for the field
      {1e30, 11, 3, "", "___________ ", 10, 0, 1},
      {NAN, 11, 3, "", "___________ ", 10, 0, 1},
      {INFINITY, 11, 3, "", "___________ ", 10, 0, 1},
      {0, 5, 0, "12.", "12.__ ", 13, 0, 0},
      {0, 5, 0, "12.3", "12.__ ", 13, 1, 0},
      {0, 5, 0, "1" + kHome + ".", "1____ ", 10, 0, 0},
      {0, 3, 1, "9.99", "9.9 ", 13, 1, 0},
      {0, 11, 3, "12.5" + kEnd + "\x19", "___________ ", 10, 0, 0},
  };
  RunCases(cases, NameOf<WaitCase>, [&](const WaitCase& c) {
    double value = c.value;
    RunUntilWaiting([&] { EditReal(value, c.width, c.decimals, kX, kY); });
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(CursorColumn(), c.cursor);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Bells(), c.beeps);
    // Still the starting value, since no terminator has been handled.
    EXPECT_EQ(FieldNo, 1);
  });
}

// Describes a finished edit: `shown` is the right-aligned number and the cell behind it, and
// `field_no` is counted from 1, so Enter gives 2 and Up gives 0.
struct EndCase {
  double value;
  uint8_t width;
  uint8_t decimals;
  std::string keys;
  std::string shown;
  double result;
  int16_t field_no;
  int clicks;
  int beeps;
};

// The text is rewritten with all its decimals, so 2.5 becomes 2.500. A lone point, a lone minus or
// both together count as 0. A starting value that was too long has been emptied with a beep, so
// Enter then stores 0 in its place.
TEST_F(RealFieldTest, EveryTerminatorStoresTheNumberWithItsDecimals) {
  const EndCase cases[] = {
      {0, 11, 3, "\r", "      0.000 ", 0, 2, 0, 0},
      {0, 11, 3, "2.5\x1b", "      2.500 ", 2.5, EscapeMark, 0, 0},
      {0, 11, 3, ".\r", "      0.000 ", 0, 2, 0, 0},
      {0, 11, 3, "-\r", "      0.000 ", 0, 2, 0, 0},
      {0, 11, 3, "-.\r", "      0.000 ", 0, 2, 0, 0},
      {0, 11, 3, ".5\r", "      0.500 ", 0.5, 2, 0, 0},
      {0, 11, 3, "-.5\r", "     -0.500 ", -0.5, 2, 0, 0},
      {0, 11, 3, "7.\r", "      7.000 ", 7, 2, 0, 0},
      {0, 11, 3, "9999999.999\r", "9999999.999 ", 9999999.999, 2, 0, 0},
      {0, 11, 3, "-123456.789\r", "-123456.789 ", -123456.789, 2, 0, 0},
      {12345678.5, 11, 3, "\r", "      0.000 ", 0, 2, 0, 1},
      {12.5, 11, 3, std::string(keys::kUp), "     12.500 ", 12.5, 0, 0, 0},
      {12.5, 11, 3, "\x03", "     12.500 ", 12.5, PageDownMark, 0, 0},
      {12.5, 11, 3, "\x12", "     12.500 ", 12.5, PageUpMark, 0, 0},
      {0, 11, 0, "12.\r", "         12 ", 12, 2, 0, 0},
      {0, 6, 2, "123.45\r", "123.45 ", 123.45, 2, 0, 0},
  };
  RunCases(cases, NameOf<EndCase>, [&](const EndCase& c) {
    double value = c.value;
    EditReal(value, c.width, c.decimals, kX, kY);
    // Compares within a few units in the last place, because decimal fractions such as 0.789 have
    // no exact binary form.
    EXPECT_DOUBLE_EQ(value, c.result);
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(TextAt(kX, kY, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Bells(), c.beeps);
  });
}

// With two decimals the value needs 12 characters and the field has six. It is emptied, Enter
// stores 0, and the # must survive both the first display and the final one.
TEST_F(RealFieldTest, AValueTooLongForTheFieldNeverWritesBehindIt) {
  WriteAt("#", kX + 6, kY);   // the cell behind a six-cell field
  double value = 123456789.25;
  Type("\r");
  EditReal(value, 6, 2, kX, kY);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(TextAt(kX, kY, 7), "  0.00#");
}

// Each size is first reduced to one that works. Width 30 becomes 21, leaving 17 characters in
// front of the point, so three of the twenty ones click; the value keeps all 17 digits while the
// display shows 11 and fills up with zeros. From column 75 six cells remain, two of them in front
// of the point, so the 3 and the 7 are refused.
TEST_F(RealFieldTest, FieldsTheCallersNeverAskForStaySound) {
  struct Case {
    uint8_t width;
    uint8_t decimals;
    uint8_t x;
    std::string keys;
    double result;
    std::string shown;
    int clicks;
  };
  const Case cases[] = {
      // Decimals that leave no cell for the point: whole numbers only.
      {5, 5, kX, "123\r", 123, "  123", 0},
      {5, 9, kX, "1.5\r", 1, "    1", 1},
      // Wider than the field text can be: 21 cells.
      {30, 3, kX, std::string(20, '1') + ".\r", 11111111111111111.0, "11111111111000000.000", 3},
      // Six cells left on the row.
      {11, 3, 75, "123.4567\r", 12.456, "12.456", 2},
      // No cells.
      {0, 0, kX, "5.-\r", 0, "", 2},
  };
  const auto name = [](const Case& c) {
    return 'w' + std::to_string(c.width) + " d" + std::to_string(c.decimals) + " " +
           testing::PrintToString(c.keys);
  };
  RunCases(cases, name, [&](const Case& c) {
    double value = 0;
    EditReal(value, c.width, c.decimals, c.x, kY);
    EXPECT_DOUBLE_EQ(value, c.result);
    EXPECT_EQ(TextAt(c.x, kY, static_cast<int>(c.shown.size())), c.shown);
    // Comparing a text of no length proves nothing, so for a field without cells the whole row
    // must be blank.
    if (c.shown.empty()) {
      EXPECT_EQ(RowTrimmed(kY), "");
    }
    EXPECT_EQ(RowTrimmed(kY + 1), "");
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Bells(), 0);
  });
}

TEST_F(RealFieldTest, RandomKeysKeepTheTextWithinItsLimits) {
  struct Shape {
    uint8_t width;
    uint8_t decimals;
  };
  constexpr Shape kShapes[] = {{11, 3}, {21, 5}, {6, 2}, {4, 3}, {5, 0}, {3, 7}};
  std::mt19937 random(99);
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE('w' + std::to_string(shape.width) + " d" + std::to_string(shape.decimals));
    // Follows the editor's rule that decimals which leave no cell for the point count as none:
    // width 3 with 7 decimals is treated as 3 with 0.
    const int d = shape.decimals < shape.width ? shape.decimals : 0;
    const int integer_room = shape.width - d - 1;   // characters in front of the point
    ResetConsole();
    constexpr std::string_view kUseful = "0123456789.-\b\x07\x01\x06\x13\x04\x19";
    // The empty pool gives any code and the useful one stands twice, so about half of the keys
    // build or edit a number and the text really reaches its limits.
    Type(RandomKeys(random, 4000, {"", kUseful, kUseful}));
    double value = 0;
    // The script ends with Esc, so the last call returns instead of running out of keys. The value
    // is carried over, which makes each result the next starting value.
    while (backend_.KeysLeft() > 0) {
      FieldNo = 1;
      EditReal(value, shape.width, shape.decimals, kX, kY);
      ASSERT_TRUE(std::isfinite(value));
      // With width 6 and 2 decimals three characters are left in front, so the value must stay
      // below 1000; with width 4 and 3 decimals none are left and it must stay below 1.
      ASSERT_LT(std::fabs(value), std::pow(10.0, integer_room));
      const double scaled = value * std::pow(10.0, d);
      // The scaled value must be whole, meaning no digit beyond the allowed decimals was stored.
      // The tolerance grows with the value, as the rounding error of a double does.
      ASSERT_NEAR(scaled, std::round(scaled), 1e-6 * std::max(1.0, std::fabs(scaled)));
      ASSERT_NE(FieldNo, 1);
      const std::string text = RealToText(value, shape.width, static_cast<uint8_t>(d));
      // The final display must match what RealToText makes of the stored value, so the screen and
      // the variable cannot drift apart.
      ASSERT_EQ(TextAt(kX, kY, static_cast<int>(text.size())), text);
    }
  }
}

}   // namespace
