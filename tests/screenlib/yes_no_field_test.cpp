/*
 * Tests EditYesNo, a field of three cells that a single y or n answers and leaves at once. What
 * the other keys do depends on the value: with an answer in place a terminator keeps it and moves
 * on, while an unanswered field can only be left upwards, by paging back or with Esc. The tables
 * check this key by key, and the random test checks it over a long run.
 */
#include <random>
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using YesNoFieldTest = ScreenlibTest;

constexpr uint8_t kX = 10, kY = 5;

const std::string kUp(keys::kUp), kDown(keys::kDown), kPgDn(keys::kPgDn), kPgUp(keys::kPgUp);

struct Case {
  uint8_t value;
  std::string keys;
  uint8_t result;
  const char* shown;
  int16_t field_no;
  int clicks;
};

// In the third case Enter, Down, PgDn, ^C and line feed are refused with five clicks because
// nothing is answered yet; the y then answers and moves FieldNo from 1 to 2 without an Enter. With
// a value of 1 the same PgDn is accepted and gives PageDownMark.
TEST_F(YesNoFieldTest, OneKeyAnswersAndTerminatorsKeepTheValue) {
  const Case cases[] = {
      {0, "\r", 0, "NO ", 2, 0},
      {1, "\r", 1, "YES", 2, 0},
      {Unanswered, "\r" + kDown + kPgDn + "\x03\n" + "y", 1, "YES", 2, 5},
      {Unanswered, "Y", 1, "YES", 2, 0},
      {Unanswered, "n", 0, "NO ", 2, 0},
      {1, "N", 0, "NO ", 2, 0},
      {0, "Y", 1, "YES", 2, 0},
      {Unanswered, kUp, Unanswered, "___", 0, 0},
      {Unanswered, "\x05", Unanswered, "___", 0, 0},
      {Unanswered, kPgUp, Unanswered, "___", PageUpMark, 0},
      {Unanswered, "\x1b", Unanswered, "___", EscapeMark, 0},
      {1, kPgDn, 1, "YES", PageDownMark, 0},
      {0, kUp, 0, "NO ", 0, 0},
      {1, "x5\b\x19 " + std::string(keys::kF9) + "\r", 1, "YES", 2, 6},
      {255, "\r", 255, "YES", 2, 0},   // any other non-zero value is yes
  };
  const auto name = [](const Case& c) {
    return std::to_string(c.value) + " " + testing::PrintToString(c.keys);
  };
  RunCases(cases, name, [&](const Case& c) {
    uint8_t value = c.value;
    EditYesNo(value, kX, kY);
    EXPECT_EQ(value, c.result);
    // The fourth cell is compared too, so that anything written behind the field shows up.
    EXPECT_EQ(TextAt(kX, kY, 4), std::string(c.shown) + " ");
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(Clicks(), c.clicks);
    // Nothing may be left in the script: the field ended on the last key and not before it.
    EXPECT_EQ(backend_.KeysLeft(), 0u);
  });
}

// Enter and x are both refused while there is no answer, so the screen must look the same as with
// no key at all.
TEST_F(YesNoFieldTest, NothingIsEchoedWhileItWaitsOnTheFirstCell) {
  for (const char* keys : {"", "\r", "x"}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    ResetConsole();
    Type(keys);
    uint8_t value = Unanswered;
    RunUntilWaiting([&] { EditYesNo(value, kX, kY); });
    EXPECT_EQ(TextAt(kX, kY, 4), "___ ");
    EXPECT_EQ(CursorColumn(), kX);
    EXPECT_EQ(CursorRow(), kY);
  }
}

// From column 79 only two cells remain, so YES puts its S into column 1 of the next row. The
// cursor must still come back to column 79, or the next answer would be written in the wrong
// place.
TEST_F(YesNoFieldTest, AtTheRightEdgeTheTextWrapsAndTheFieldStillWorks) {
  uint8_t value = 1;
  RunUntilWaiting([&] { EditYesNo(value, 79, kY); });
  EXPECT_EQ(TextAt(79, kY, 2), "YE");
  EXPECT_EQ(TextAt(1, kY + 1, 1), "S");
  EXPECT_EQ(CursorColumn(), 79);
  EXPECT_EQ(CursorRow(), kY);

  // Goes on with the same screen and value, so NO has to replace the YE already standing there.
  Type("n");
  EditYesNo(value, 79, kY);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(FieldNo, 2);
  EXPECT_EQ(TextAt(79, kY, 2), "NO");
}

TEST_F(YesNoFieldTest, RandomKeysLeaveOneOfTheThreeStates) {
  std::mt19937 random(11);
  Type(RandomKeys(random, 2000, {"", "", ""}));
  uint8_t value = Unanswered;
  while (backend_.KeysLeft() > 0) {
    // Needed to tell whether the field was entered without an answer, the only case in which it
    // may also end without one.
    const uint8_t before = value;
    FieldNo = 1;
    EditYesNo(value, kX, kY);
    ASSERT_TRUE(value == 0 || value == 1 || (value == Unanswered && before == Unanswered));
    if (value == Unanswered) {
      // These are the results of Up, paging back and Esc; any move forward would mean that an
      // unanswered question was passed over.
      ASSERT_TRUE(FieldNo == 0 || FieldNo == PageUpMark || FieldNo == EscapeMark);
    }
    const char* shown = value == Unanswered ? "___ " : value == 1 ? "YES " : "NO  ";
    ASSERT_EQ(TextAt(kX, kY, 4), shown);
    // Without this the first answer would stay for good and the rules for an unanswered field
    // would hardly be tried.
    if (value != Unanswered && random() % 3 == 0) value = Unanswered;   // ask again
  }
}

}   // namespace
