/*
 * Plays keys into DataEntryDemo and checks where they lead through its four entry screens, the
 * pauses after screens 2 to 4 and the end screen with its question. Apart from the test of
 * ClearDemoRecord, the tests see the record only through the screen: the values shown, the totals
 * and the answers. Each run begins at screen 1 with a cleared record, so a test reaches a later
 * screen by putting one PgDn per screen in front of its keys. RunOn is used where the
 * demonstration is left waiting for a key, and a direct call where the keys end it with N.
 */
#include "demo/data_entry_demo.h"

#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using DataEntryDemoTest = DemoTest;

// Made into std::string so that the tests can join keys with +.
const std::string kPgDn(keys::kPgDn), kPgUp(keys::kPgUp), kUp(keys::kUp), kDown(keys::kDown);

TEST_F(DataEntryDemoTest, ClearDemoRecordEmptiesEveryFieldAndAnswersNo) {
  // No member starts out at its cleared value, so one that ClearDemoRecord passed over would show.
  // The answers are bytes, and 128 and 255 check that the whole byte becomes 0.
  DemoRecord record{128, 1, 255, 128, 1.5, 2,   3,   6.5, 1,  2,
                    3,   6, "a", "b", "c", "d", "e", "f", "g"};
  ClearDemoRecord(record);
  for (uint8_t answer : {record.Boolean1, record.Boolean2, record.Boolean3, record.Boolean4}) {
    EXPECT_EQ(answer, 0);
  }
  for (double value : {record.Real1, record.Real2, record.Real3, record.RealTotal}) {
    EXPECT_EQ(value, 0.0);
  }
  for (int16_t value : {record.Integer1, record.Integer2, record.Integer3, record.IntegerTotal}) {
    EXPECT_EQ(value, 0);
  }
  for (const std::string* text : {&record.FirstName, &record.LastName, &record.Address1,
                                  &record.Address2, &record.City, &record.State, &record.Zip}) {
    EXPECT_EQ(*text, "");
  }
}

TEST_F(DataEntryDemoTest, EachScreenOpensWithItsHeadingLabelsAndEmptyValues) {
  RunOn("", DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 1 -- STRINGS");
  EXPECT_EQ(AttributeAt(1, 1), MakeAttribute(0, 7, false));
  EXPECT_EQ(AttributeAt(19, 1), MakeAttribute(0, 7, false));
  EXPECT_EQ(AttributeAt(20, 1), MakeAttribute(7, 0, false));
  constexpr std::string_view kLabels[] = {
      "First name:", "Last name:", "Address 1:", "Address 2:", "City:", "State:", "Zip:"};
  for (int row = 8; row <= 14; ++row) {
    // Index 8 is column 9, and a find result of 0 means the label begins exactly there. The 12
    // characters end at column 20, just before the input field in 21.
    EXPECT_EQ(RowText(row).substr(8, 12).find(kLabels[row - 8]), 0u) << row;
  }
  EXPECT_EQ(WhereX(), 21);
  EXPECT_EQ(WhereY(), 8);

  RunOn(kPgDn, DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 2 -- INTEGERS");
  for (int row = 8; row <= 10; ++row) EXPECT_EQ(TextAt(9, row, 3), "==>");
  // Row 8 is left out because its field is open for editing and shows underscores instead of a
  // formatted 0.
  EXPECT_EQ(TextAt(14, 9, 4), "   0");
  EXPECT_EQ(TextAt(14, 10, 4), "   0");
  // The total is one cell wider than the fields and starts one column earlier, in 13, so both end
  // in column 17 and the digits line up. The reals do the same, ending in column 24.
  EXPECT_EQ(TextAt(7, 12, 11), "TOTAL     0");

  RunOn(kPgDn + kPgDn, DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 3 -- REALS");
  EXPECT_EQ(TextAt(14, 9, 11), "      0.000");
  EXPECT_EQ(TextAt(14, 10, 11), "      0.000");
  EXPECT_EQ(TextAt(7, 12, 18), "TOTAL        0.000");

  RunOn(kPgDn + kPgDn + kPgDn, DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 4 -- BOOLEANS");
  EXPECT_EQ(RowTrimmed(8), "  TYPE OF CO-BORROWER.  Type \"Y\" for all that apply.");
  EXPECT_EQ(RowTrimmed(9), "  \"No\" will be assumed if you just press <RETURN>.");
  EXPECT_EQ(TextAt(5, 10, 58), "1 - Another person will be jointly obligated with borrower");
  EXPECT_EQ(TextAt(5, 11, 51), "2 - Borrower is relying on income of another person");
  EXPECT_EQ(TextAt(5, 12, 49), "3 - Married, living in a community property state");
  EXPECT_EQ(TextAt(3, 14, 66),
            "Epimenides the Cretan says, \"All Cretans are liars!\"  Is he lying?");
  // The answers stand in column 71; row 13 is blank between the third question and the last one.
  for (int row : {10, 11, 12, 14}) EXPECT_EQ(TextAt(71, row, 3), "NO ") << row;

  RunOn(kPgDn + kPgDn + kPgDn + kPgDn, DataEntryDemo);
  EXPECT_EQ(RowTrimmed(10), "                   End of demonstration.");
  EXPECT_EQ(TextAt(20, 12, 12), "Do it again?");
  EXPECT_EQ(WhereX(), 34);
  EXPECT_EQ(WhereY(), 12);
}

TEST_F(DataEntryDemoTest, TotalsFollowEveryEdit) {
  struct Case {
    std::string keys;   // typed on screen 2 or 3
    std::string_view total;
  };
  // Three times 9999 is 29997, which needs the fifth cell of the total and still fits in 16 bits.
  // In the last case Esc leads to the end screen, y back to screen 1 and PgDn to screen 2, where
  // the stored 5 must be in the total.
  const Case kIntegers[] = {
      {"9999\r9999\r9999\r", "29997"},
      {"-999\r-999\r-999\r", "-2997"},
      {"12\r", "   12"},
      {"1\r20\r300\r", "  321"},   // each field counted once
      // Esc stores the value and the total follows; seen again after Y.
      {"5\x1by" + kPgDn, "    5"},
  };
  for (const Case& c : kIntegers) {
    SCOPED_TRACE(c.keys);
    RunOn(kPgDn + c.keys, DataEntryDemo);
    EXPECT_EQ(TextAt(13, 12, 5), c.total);
  }
  RunOn(kPgDn + "9999\r9999\r9999\r", DataEntryDemo);
  EXPECT_EQ(TextAt(14, 8, 4), "9999");
  EXPECT_EQ(RowTrimmed(24), "             PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK");

  // In binary floating point -.1 - .2 + .3 is not exactly zero but a tiny negative number, which
  // keeps its sign when rounded to three places. The largest entry fills the 11 cells of its
  // field, and three of them add up to 29999999.997, which fills the 12 of the total.
  const Case kReals[] = {
      {"1.5\r2.25\r3\r", "       6.750"},
      {"-1.5\r", "      -1.500"},
      {"-.1\r-.2\r.3\r", "      -0.000"},   // the sum is a little below zero
      {"9999999.999\r9999999.999\r9999999.999\r", "29999999.997"},
  };
  for (const Case& c : kReals) {
    SCOPED_TRACE(c.keys);
    RunOn(kPgDn + kPgDn + c.keys, DataEntryDemo);
    EXPECT_EQ(TextAt(13, 12, 12), c.total);
  }
}

TEST_F(DataEntryDemoTest, ZipMustBeEmptyOrFiveDigits) {
  // Zip is the seventh field, so six Enters pass the six before it and leave them empty.
  const std::string to_zip = "\r\r\r\r\r\r";
  struct Case {
    std::string keys;   // typed into the Zip field
    bool refused;
  };
  // The check runs on each way out of the field tried here, Esc and the keys going back included,
  // so a bad Zip cannot be left behind by moving away from it.
  const Case kCases[] = {
      {"\r", false},      {"12345\r", false},   {"1234\r", true},       {"12a45\r", true},
      {"1234\x1b", true}, {"1234" + kUp, true}, {"1234" + kPgUp, true}, {"abcde" + kPgDn, true},
      {"1234a\r", true},   // the fifth character counts too
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    RunOn(to_zip + c.keys, DataEntryDemo);
    if (!c.refused) {
      EXPECT_EQ(RowTrimmed(1), "SCREEN 2 -- INTEGERS");
      continue;
    }
    EXPECT_EQ(RowTrimmed(23), "                        MUST BE NUMERIC OR NOT ENTERED");
    EXPECT_EQ(Bells(), 1);
    // Space or Esc at the pause: back in an empty Zip field either way.
    for (std::string_view key : {" ", "\x1b"}) {
      // The whole run is repeated from the start with one more key. Esc at this pause only ends
      // the message; it does not go on to the end screen as it does elsewhere.
      RunOn(to_zip + c.keys + std::string(key), DataEntryDemo);
      EXPECT_EQ(RowTrimmed(1), "SCREEN 1 -- STRINGS");
      EXPECT_EQ(RowTrimmed(23), "");
      EXPECT_EQ(TextAt(21, 14, 5), "_____");
      EXPECT_EQ(WhereX(), 21);
      EXPECT_EQ(WhereY(), 14);
    }
  }
}

// Where each key leads: the keys from the start of the demonstration, and
// the heading (or row 10 of the end screen) and cursor when it waits.
TEST_F(DataEntryDemoTest, MovesBetweenScreens) {
  const std::string to2 = kPgDn, to3 = kPgDn + kPgDn, to4 = kPgDn + kPgDn + kPgDn;
  // One Enter per field reaches the pause: three on screens 2 and 3, four on screen 4.
  const std::string pause2 = to2 + "\r\r\r", pause3 = to3 + "\r\r\r", pause4 = to4 + "\r\r\r\r";
  struct Case {
    const char* name;
    std::string keys;
    std::string_view shown;   // row 1, or row 10 for the end screen
    int x, y;
  };
  constexpr std::string_view kEndScreen = "                   End of demonstration.";
  // Up and PgUp differ at a pause: Up returns to the last field of the same screen, row 10 on
  // screen 2 and row 14 on screen 4, while PgUp goes to the screen before. Up from the first field
  // also goes to the screen before, and to its first field, not its last; on screen 1 it stays
  // where it is. PgDn on screen 4 reaches the end screen without the pause.
  const Case kCases[] = {
      {"Enter past Zip", "\r\r\r\r\r\r\r", "SCREEN 2 -- INTEGERS", 14, 8},
      {"Down past Zip", kDown + kDown + kDown + kDown + kDown + kDown + kDown,
       "SCREEN 2 -- INTEGERS", 14, 8},
      {"PgDn on screen 1", "\r\r" + kPgDn, "SCREEN 2 -- INTEGERS", 14, 8},
      {"Up on the first field of screen 1", kUp, "SCREEN 1 -- STRINGS", 21, 8},
      {"PgUp on screen 1", "\r\r" + kPgUp, "SCREEN 1 -- STRINGS", 21, 8},
      {"Up inside screen 1", "\r\r" + kUp, "SCREEN 1 -- STRINGS", 21, 9},
      {"Esc on screen 1", "\r\x1b", kEndScreen, 34, 12},
      {"Up on the first field of screen 2", to2 + kUp, "SCREEN 1 -- STRINGS", 21, 8},
      {"PgUp on screen 2", to2 + "\r" + kPgUp, "SCREEN 1 -- STRINGS", 21, 8},
      {"Space at the pause of screen 2", pause2 + " ", "SCREEN 3 -- REALS", 14, 8},
      {"Up at the pause of screen 2", pause2 + kUp, "SCREEN 2 -- INTEGERS", 14, 10},
      {"PgUp at the pause of screen 2", pause2 + kPgUp, "SCREEN 1 -- STRINGS", 21, 8},
      {"Esc at the pause of screen 2", pause2 + "\x1b", kEndScreen, 34, 12},
      {"Up on the first field of screen 3", to3 + kUp, "SCREEN 2 -- INTEGERS", 14, 8},
      {"Space at the pause of screen 3", pause3 + " ", "SCREEN 4 -- BOOLEANS", 71, 10},
      {"Esc on screen 3", to3 + "\x1b", kEndScreen, 34, 12},
      {"PgUp on screen 4", to4 + "y" + kPgUp, "SCREEN 3 -- REALS", 14, 8},
      {"PgDn on screen 4", to4 + kPgDn, kEndScreen, 34, 12},
      {"Space at the pause of screen 4", pause4 + " ", kEndScreen, 34, 12},
      {"Up at the pause of screen 4", pause4 + kUp, "SCREEN 4 -- BOOLEANS", 71, 14},
      {"Esc on screen 4", to4 + "\x1b", kEndScreen, 34, 12},
      {"Yes on the end screen", "\x1bY", "SCREEN 1 -- STRINGS", 21, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunOn(c.keys, DataEntryDemo);
    // The end screen is recognised by its text in row 10, the others by the heading in row 1.
    const int row = c.shown == kEndScreen ? 10 : 1;
    EXPECT_EQ(RowTrimmed(row), c.shown);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
  }
}

TEST_F(DataEntryDemoTest, NoOnTheEndScreenReturnsAndTheAnswerTakesOnlyYOrN) {
  // Esc goes to the end screen, where Enter and 5 are refused with a click each, the two counted
  // below; n then makes the direct call return. The 42 in FieldNo shows that the 1 found
  // afterwards was set by the demonstration.
  Type("\x1b\r5n");
  FieldNo = 42;
  DataEntryDemo();
  EXPECT_EQ(FieldNo, 1);
  EXPECT_EQ(Clicks(), 2);
  EXPECT_EQ(TextAt(34, 12, 3), "NO ");
}

TEST_F(DataEntryDemoTest, ValuesSurviveMovesAndStartingAgain) {
  // Leaves a value on each screen and ends on screen 4, with the first question answered yes.
  const std::string typed = "Ann\rLee\r" + kPgDn + "12\r" + kPgDn + "2.5\r" + kPgDn + "y";
  RunOn(typed + kPgUp + kPgUp + kPgUp, DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 1 -- STRINGS");
  // The second field is read because the first is open for editing again.
  EXPECT_EQ(TextAt(21, 9, 3), "Lee");

  RunOn(typed + "\x1bY", DataEntryDemo);
  EXPECT_EQ(RowTrimmed(1), "SCREEN 1 -- STRINGS");
  EXPECT_EQ(TextAt(21, 9, 3), "Lee");
  // The first field of each screen is open for editing, left-aligned.
  RunOn(typed + "\x1bY" + kPgDn, DataEntryDemo);
  EXPECT_EQ(TextAt(14, 8, 4), "12__");
  EXPECT_EQ(TextAt(13, 12, 5), "   12");
  RunOn(typed + "\x1bY" + kPgDn + kPgDn, DataEntryDemo);
  EXPECT_EQ(TextAt(14, 8, 11), "2.5________");
  EXPECT_EQ(TextAt(13, 12, 12), "       2.500");
  // The Enter closes the first question, so that its stored answer is shown as a word.
  RunOn(typed + "\x1bY" + kPgDn + kPgDn + kPgDn + "\r", DataEntryDemo);
  EXPECT_EQ(TextAt(71, 10, 3), "YES");

  // A new visit from the menu starts from a cleared record.
  ResetScreenModel();
  // N ends this visit, so the RunOn below is a second call. If the record outlived the call, the
  // 12 typed here would appear again in the field and in the total.
  Type(typed + "\x1bN");
  DataEntryDemo();
  RunOn(kPgDn, DataEntryDemo);
  EXPECT_EQ(TextAt(14, 8, 4), "____");
  EXPECT_EQ(TextAt(13, 12, 5), "    0");
}

}   // namespace
