/*
 * Runs the colour screen, ChangeColors, on scripted keys against the virtual console. A run either
 * stops while the screen waits for a key, so that cells and cursor can be read (RunOn), or goes on
 * until the screen returns (ChangeColorsFromDefaults) or ends the program (ExpectExit), so that
 * the settings and the saved record can be read. The colours in force are the globals
 * ScreenBackground and ScreenForeground, which outlive a run, so a table of cases sets them again
 * before each one.
 */
#include "demo/color_settings.h"

#include "demo/settings_file.h"
#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Adds a run for scripts that carry the screen through to its return, with Esc or a confirming y
// as the last key. Scripts that stop earlier belong in RunOn.
class ColorSettingsTest : public DemoTest {
 protected:
  // The screen run to its end on `keys`, from black and light grey.
  void ChangeColorsFromDefaults(const std::string& keys) {
    // The case before may have confirmed other colours, such as 1 and 14, and the keys of the next
    // one count on 0 and 7 standing in the fields.
    ScreenBackground = 0;
    ScreenForeground = 7;
    ResetScreenModel();
    InitConsole();
    Type(keys);
    ChangeColors();
  }
};

const std::string kClear = "\x19";   // ^Y empties a field
// Strings rather than views, so that + can join them to other keys in the case tables.
const std::string kPgDn(keys::kPgDn), kPgUp(keys::kPgUp), kUp(keys::kUp);

// Background 1 and text colour 14 typed into the two fields.
const std::string kBlueYellow = std::string("1\r") + kClear + "14\r";

constexpr uint8_t kGreyOnBlack = MakeAttribute(7, 0, false);
constexpr uint8_t kYellowOnBlue = MakeAttribute(14, 1, false);

TEST_F(ColorSettingsTest, ScreenListsTheColoursAndShowsTheSamples) {
  RunOn("", ChangeColors);
  constexpr std::string_view kRows[] = {
      "                                 CHANGE COLORS",
      "",
      "                     Please enter your choice of colors or",
      "                     press ESC to cancel.",
      "",
      "                     DARK COLORS       BRIGHT COLORS",
      "                     --------------    -------------------",
      "                     0 - Black         8  - Dark Grey",
      "                     1 - Blue          9  - Bright Blue",
      "                     2 - Green         10 - Bright Green",
      "                     3 - Cyan          11 - Bright Cyan",
      "                     4 - Red           12 - Bright Red",
      "                     5 - Magenta       13 - Bright Magenta",
      "                     6 - Brown         14 - Yellow",
      "                     7 - Light Grey    15 - White",
      "",
      "                     This is reverse video",
      "                     This is emphasized",
      "",
      "                           Background color (0-7):",   // the field follows
      "                           Text color (0-15):      7",
  };
  // Screen rows count from 1 and the table from 0. Row 20 is left out because its open field adds
  // an underscore behind the label; it is compared on its own below.
  for (int row = 1; row <= 21; ++row) {
    if (row == 20) continue;
    EXPECT_EQ(RowTrimmed(row), kRows[row - 1]) << "row " << row;
  }
  // The label fills columns 1 to 50, a blank follows, and the field is column 52. It shows an
  // underscore and no 0, because a background of 0 opens as an empty field.
  EXPECT_EQ(TextAt(1, 20, 52), std::string(kRows[19]) + " _");
  // The 21 letters of the reverse sample fill columns 22 to 42, so 42 is the last reversed cell
  // and 43 is plain again.
  EXPECT_EQ(AttributeAt(22, 17), MakeAttribute(0, 7, false));
  EXPECT_EQ(AttributeAt(42, 17), MakeAttribute(0, 7, false));
  EXPECT_EQ(AttributeAt(43, 17), kGreyOnBlack);
  // Emphasis on grey turns text colour 7 into its bright partner, 7 + 8 = 15.
  EXPECT_EQ(AttributeAt(22, 18), MakeAttribute(15, 0, false));
  EXPECT_EQ(AttributeAt(22, 20), kGreyOnBlack);
  EXPECT_EQ(WhereX(), 52);
  EXPECT_EQ(WhereY(), 20);
}

// The range is tested on the way forward, with Enter or PgDn, and not on the way back with Up. A
// bad text colour left with Up is therefore found later, when PgDn leaves the background field:
// one bell, and the cursor waits in row 21.
TEST_F(ColorSettingsTest, OutOfRangeColoursBeepAndKeepTheField) {
  struct Case {
    const char* name;
    std::string keys;
    int bells;
    int x, y;   // where the cursor waits: behind the value kept in the field
  };
  const Case kCases[] = {
      {"background 8", "8\r", 1, 53, 20},
      {"background 9 with PgDn", "9" + kPgDn, 1, 53, 20},
      {"background 8 with Up: no test going back", "8" + kUp, 0, 53, 20},
      {"text colour 16", "\r" + kClear + "16\r", 1, 53, 21},
      {"text colour -1", "\r" + kClear + "-1\r", 1, 53, 21},
      {"text colour 16 with PgDn", "\r" + kClear + "16" + kPgDn, 1, 53, 21},
      {"text colour 16 with Up", "\r" + kClear + "16" + kUp, 0, 52, 20},
      {"bad text colour found from the background field", "\r" + kClear + "16" + kUp + kPgDn, 1, 53,
       21},
      {"both in range with PgDn", kPgDn, 0, 50, 23},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenBackground = 0;
    ScreenForeground = 7;
    RunOn(c.keys, ChangeColors);
    EXPECT_EQ(Bells(), c.bells);
    // A one-digit background stands in column 52, and a text colour of 16 or -1 in columns 51 and
    // 52, so a kept value puts the cursor in column 53. Column 52 in row 20 means an empty
    // background field, and column 50 in row 23 the question.
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
  }
}

// A settings file may hold colours the one-cell and two-cell fields cannot
// show: the field starts empty, and no digit of the old value stays behind it.
TEST_F(ColorSettingsTest, AColourTooLongForItsFieldLeavesNoDigitBehindIt) {
  struct Case {
    std::string keys;
    std::string_view background, foreground;   // 2 and 3 cells from columns 52 and 51
  };
  // The keys stop the run at three stages: in the background field, in the text colour field, and
  // at the question. A field left empty with Enter counts as 0, which is in range for both.
  const Case kCases[] = {
      {"", "_ ", "123"},   // the text colour field has not started yet
      {"\r", "0 ", "__ "},
      {"\r\r", "0 ", " 0 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    ScreenBackground = 12;
    ScreenForeground = 123;
    RunOn(c.keys, ChangeColors);
    // Each text read is one cell wider than its field, so that the 2 of 12 or the 3 of 123 would
    // be seen in column 53.
    EXPECT_EQ(TextAt(52, 20, 2), c.background);
    EXPECT_EQ(TextAt(51, 21, 3), c.foreground);
  }
}

TEST_F(ColorSettingsTest, ConfirmationShowsTheScreenInTheNewColours) {
  RunOn(kBlueYellow, ChangeColors);
  // Opposite corners, to show that the whole screen takes the new colours before the question is
  // answered.
  EXPECT_EQ(AttributeAt(1, 1), kYellowOnBlue);
  EXPECT_EQ(AttributeAt(80, 25), kYellowOnBlue);
  // Backgrounds go up to 7 only, so text colour 14 becomes 14 - 8 = 6 when it is reversed.
  EXPECT_EQ(AttributeAt(22, 17), MakeAttribute(1, 6, false));   // reverse: blue on brown
  // Emphasis changes the brightness in either direction: a bright 14 drops to 6, where the grey 7
  // of the first test rises to 15.
  EXPECT_EQ(AttributeAt(22, 18), MakeAttribute(6, 1, false));   // emphasized: yellow dimmed
  EXPECT_EQ(Shown().border_color, 1);
  EXPECT_EQ(TextAt(52, 20, 1), "1");
  EXPECT_EQ(TextAt(51, 21, 2), "14");
  EXPECT_EQ(TextAt(28, 23, 17), "Is this OK? (Y/N)");
  // The answer offered is NO, which is why Enter at the question goes back to the fields instead
  // of saving.
  EXPECT_EQ(TextAt(50, 23, 3), "NO ");
}

TEST_F(ColorSettingsTest, ConfirmedChangeIsSavedAndKept) {
  struct Case {
    const char* name;
    std::string keys;
    int16_t background, foreground;
  };
  const Case kCases[] = {
      {"both colours", kBlueYellow + "y", 1, 14},
      {"the background only", "1\r\ry", 1, 7},
      {"the text colour only", std::string("\r") + kClear + "14\ry", 0, 14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this, a record saved by the case before could pass for the one this case has to
    // write.
    backend_.RemoveRecordFile(kSettingsFileName);
    ChangeColorsFromDefaults(c.keys);
    EXPECT_EQ(FieldNo, 1);
    EXPECT_EQ(ScreenBackground, c.background);
    EXPECT_EQ(ScreenForeground, c.foreground);
    EXPECT_EQ(backend_.RecordFile(kSettingsFileName), SettingsRecord(c.background, c.foreground));
    EXPECT_EQ(RowTrimmed(23), "") << "the question line is cleared";
    // The mask drops the top bit, which stands for blinking, and leaves the two colours to
    // compare.
    EXPECT_EQ(Screen().attribute & 0x7F, MakeAttribute(c.foreground, c.background, false));
  }
}

TEST_F(ColorSettingsTest, ASaveWritesZeroReservedWordsWhateverWasLoaded) {
  // The third argument fills the reserved words. The expected record below leaves it out, so any
  // 0x7777 carried over from loading makes the two differ.
  backend_.PutRecordFile(kSettingsFileName, SettingsRecord(0, 7, 0x7777));
  LoadSettings();
  Type(kBlueYellow + "y");
  ChangeColors();
  EXPECT_EQ(backend_.RecordFile(kSettingsFileName), SettingsRecord(1, 14));
}

TEST_F(ColorSettingsTest, OnlyAConfirmedChangeIsWritten) {
  struct Case {
    const char* name;
    std::string keys;
    int16_t background, foreground;   // in force afterwards
    uint8_t attribute;                // colours for the next output
  };
  // The fourth case confirms with y but has put the background back to 0 first, so like the third
  // it has nothing to save. It clears the field before the 0 because the 1 typed earlier still
  // stands there.
  const Case kCases[] = {
      {"Esc right away", "\x1b", 0, 7, kGreyOnBlack},
      {"Esc in the text colour field", "1\r\x1b", 0, 7, kGreyOnBlack},
      {"same colours confirmed", "\r\ry", 0, 7, kGreyOnBlack},
      {"changed back before confirming", "1\r\r" + kPgUp + kClear + "0\r\ry", 0, 7, kGreyOnBlack},
      {"new colours, N, then Esc", kBlueYellow + "n\x1b", 0, 7, kGreyOnBlack},
      {"Esc at the question", kBlueYellow + "\x1b", 0, 7, kGreyOnBlack},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChangeColorsFromDefaults(c.keys);
    EXPECT_EQ(FieldNo, 1);
    EXPECT_EQ(ScreenBackground, c.background);
    EXPECT_EQ(ScreenForeground, c.foreground);
    EXPECT_EQ(Screen().attribute & 0x7F, c.attribute);
    // Record files are not removed between the cases, so a file written by one case would fail the
    // later ones too.
    EXPECT_TRUE(backend_.RecordFileNames().empty()) << "nothing written, nothing created";
  }
}

TEST_F(ColorSettingsTest, MovesFromTheQuestion) {
  struct Case {
    const char* name;
    std::string key;
    int x, y;
  };
  // The cursor waits behind the 1 or behind the 14, in column 53 both times, so the row tells
  // which field was entered: Up leads to the text colour, the other keys to the background.
  const Case kCases[] = {
      {"N", "n", 53, 20},  {"Enter", "\r", 53, 20}, {"PgDn", kPgDn, 53, 20},
      {"Up", kUp, 53, 21}, {"PgUp", kPgUp, 53, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenBackground = 0;
    ScreenForeground = 7;
    RunOn(kBlueYellow + c.key, ChangeColors);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
    // Still in the new colours, the question gone.
    EXPECT_EQ(AttributeAt(1, 1), kYellowOnBlue);
    EXPECT_EQ(TextAt(28, 23, 17), std::string(17, ' '));
  }
}

// The refusal waits for a key of its own, and Space and Esc both end it.
TEST_F(ColorSettingsTest, MonochromeDisplayRefusesAndChangesNothing) {
  backend_.SetVideoMode(7);
  RunOn("", ChangeColors);
  EXPECT_EQ(RowTrimmed(23), "               YOU CANNOT CHANGE COLORS ON A MONOCHROME MONITOR");
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(TextAt(34, 1, 13), "CHANGE COLORS");

  for (std::string_view key : {std::string_view(" "), kEsc}) {
    // A normal run leaves FieldNo at 1, so 2 shows that the refusal does not touch it.
    FieldNo = 2;
    Type(key);
    ChangeColors();
    EXPECT_EQ(FieldNo, 2);
    EXPECT_EQ(ScreenBackground, 0);
    EXPECT_EQ(ScreenForeground, 7);
    EXPECT_TRUE(backend_.RecordFileNames().empty());
  }
}

TEST_F(ColorSettingsTest, AFailedSaveEndsTheProgramAndKeepsTheOldFile) {
  // The old record differs from the colours typed below, so an overwritten file would be noticed.
  backend_.PutRecordFile(kSettingsFileName, SettingsRecord(0, 7));
  backend_.FailRecordWrites(kShortWrite);
  Type(kBlueYellow + "y");
  const ProgramExit exit = ExpectExit(ChangeColors);
  EXPECT_EQ(exit.code, kShortWrite);
  EXPECT_EQ(exit.report, "Runtime error 101 at SaveSettings.");
  EXPECT_EQ(backend_.RecordFile(kSettingsFileName), SettingsRecord(0, 7));
  // A single name means that the failed save leaves no second, half-written file beside the old
  // one.
  EXPECT_EQ(backend_.RecordFileNames(), std::vector<std::string>{kSettingsFileName});
}

}   // namespace
