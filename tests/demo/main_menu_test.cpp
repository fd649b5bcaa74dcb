/*
 * Runs the whole program, RunProgram, on scripted keys and clicks, and checks the title, the main
 * menu, the way into each demonstration and the way out. Each call starts again at the title, so a
 * script that is to reach the menu begins with a Space. RunUntilWaiting stops where the script
 * runs out and leaves the screen to be read, while ExpectExit takes runs that end the program. A
 * settings file has to be put in place before the run, because it is read at start-up; it stays
 * there for later runs in the same test.
 */
#include "demo/main_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "demo/settings_file.h"
#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using MainMenuTest = DemoTest;

// The arguments are the text colour, the background and whether the cell blinks, in that order.
constexpr uint8_t kGreyOnBlack = MakeAttribute(7, 0, false);
constexpr uint8_t kBlackOnGrey = MakeAttribute(0, 7, false);
constexpr uint8_t kYellowOnBlue = MakeAttribute(14, 1, false);
constexpr uint8_t kBlueOnBrown = MakeAttribute(1, 6, false);   // reverse of yellow on blue

// A text and the cell where it starts, columns and rows counted from 1. The text is only a view,
// so it must outlive the check, as literals do.
struct Placed {
  int column;
  int row;
  std::string_view text;
};

// Compares just the cells each text covers and ignores the rest of the row. Blanks inside a text
// count, so the blank lines of the title box are checked as well.
void ExpectTexts(std::initializer_list<Placed> texts) {
  for (const Placed& t : texts) {
    // Columns count from 1 and string positions from 0: column 31 is position 30.
    EXPECT_EQ(Shown().RowText(t.row).substr(static_cast<size_t>(t.column - 1), t.text.size()),
              t.text)
        << "column " << t.column << ", row " << t.row;
  }
}

// The box is 18 cells wide, columns 31 to 48. An initializer_list does not own its texts, but at
// namespace scope the array behind it lives as long as the list.
const std::initializer_list<Placed> kTitleTexts = {
    {31, 6, "------------------"},
    {31, 7, "                  "},
    {31, 8, "   Demonstration  "},
    {31, 9, "        of        "},
    {31, 10, "   Quarnelbrook   "},
    {31, 11, "  User Interface  "},
    {31, 12, "                  "},
    {31, 13, "------------------"},
    {23, 18, "    Brimcott Software Services"},
    {26, 24, "PRESS SPACE BAR TO CONTINUE"},
};

// The date holds only while the program takes today to be 22 December 2026.
const std::initializer_list<Placed> kMenuTexts = {
    {35, 1, "12/22/2026"},
    {26, 3, "USER INTERFACE DEMONSTRATION"},
    {36, 4, "MAIN MENU"},
    {26, 6, "Please select:"},
    {26, 8, "1    Display instructions"},
    {26, 10, "2    Data entry and display demo for"},
    {31, 11, "Strings, Integers, Reals and Booleans"},
    {26, 13, "3    Data entry and display demo for Dates"},
    {26, 15, "4    Change colors"},
    {26, 17, "ESC  Exit the program"},
    {26, 19, "==>"},
};

TEST_F(MainMenuTest, TitleScreenInTheDefaultColoursWithoutAFile) {
  RunUntilWaiting(RunProgram);
  ExpectTexts(kTitleTexts);
  // The wording is left open; the row only has to hold something from column 23 on. substr throws
  // if the trimmed row is shorter than 22 characters, and that fails the test too.
  EXPECT_NE(RowTrimmed(19).substr(22), "") << "the address line";
  EXPECT_NE(RowTrimmed(21).find("MIT License"), std::string::npos);
  EXPECT_EQ(AttributeAt(31, 6), kGreyOnBlack);
  EXPECT_EQ(AttributeAt(31, 7), kGreyOnBlack);
  // Column 40 lies inside the box. Its four lines of words are reversed, while the blank lines in
  // rows 7 and 12 keep the plain colours.
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(AttributeAt(40, row), kBlackOnGrey) << row;
  EXPECT_EQ(AttributeAt(31, 12), kGreyOnBlack);
  EXPECT_EQ(Shown().border_color, 0);
  EXPECT_TRUE(backend_.RecordFileNames().empty()) << "nothing is created at start-up";
}

TEST_F(MainMenuTest, EscOnTheTitleEndsAtOnceLeavingTheTitle) {
  Type(kEsc);
  const ProgramExit exit = ExpectExit(RunProgram);
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "");
  // The title is still there, so this way out neither clears the screen nor shows the farewell.
  ExpectTexts({{31, 10, "   Quarnelbrook   "}});
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 23);
  EXPECT_TRUE(backend_.RecordFileNames().empty());
}

TEST_F(MainMenuTest, QuitThroughTheMenuShowsTheFarewell) {
  // Space leaves the title, Esc in the choice field asks whether to quit, and y confirms.
  Type(Keys({" ", kEsc, "y"}));
  const ProgramExit exit = ExpectExit(RunProgram);
  EXPECT_EQ(exit.code, 0);
  ExpectTexts({
      {12, 5, "Thank you for trying the Brimcott User Interface Demonstration"},
      {12, 6, "Program.  Please send me your comments and suggestions."},
      {30, 10, "The Brimcott Software team"},
      {24, 11, "Brimcott Software Services"},
  });
  // Only the presence of text is checked in these two rows, from columns 29 and 28 on.
  EXPECT_NE(RowTrimmed(12).substr(28), "");
  EXPECT_NE(RowTrimmed(13).substr(27), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 15);
  EXPECT_TRUE(backend_.RecordFileNames().empty());
}

TEST_F(MainMenuTest, SavedColoursColourTheTitleAndTheMenu) {
  backend_.PutRecordFile(kSettingsFileName, SettingsRecord(1, 14));
  RunUntilWaiting(RunProgram);
  EXPECT_EQ(AttributeAt(1, 1), kYellowOnBlue);
  EXPECT_EQ(AttributeAt(31, 6), kYellowOnBlue);
  EXPECT_EQ(AttributeAt(31, 8), kBlueOnBrown);
  EXPECT_EQ(Shown().border_color, 1);

  // The first run stopped at the title. This one starts the program over with the same settings
  // file and goes on to the menu.
  ResetScreenModel();
  Type(" ");
  RunUntilWaiting(RunProgram);
  ExpectTexts(kMenuTexts);
  EXPECT_EQ(AttributeAt(26, 3), kYellowOnBlue);
  EXPECT_EQ(AttributeAt(80, 25), kYellowOnBlue);
}

TEST_F(MainMenuTest, StartUpReadsTheSettingsFileOrTakesTheDefaults) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;   // empty: no file
    bool monochrome;
    int16_t background, foreground;
    uint8_t attribute, border;
  };
  // A good record followed by filler up to 200 bytes: what stands behind the record must not
  // disturb the colours read from it.
  std::vector<uint8_t> long_file = SettingsRecord(2, 15);
  long_file.resize(200, 0x33);
  // The globals keep the numbers of the file, and only the console reduces them. Text 20 is 16 +
  // 4, so colour 4 blinking; background 9 gives 9 - 8 = 1 in the cells, but the border has 16
  // colours and stays 9. In the same way -2 ends in the bits 11110, which is 14 blinking, and -1
  // gives background 7 and border 15.
  const Case kCases[] = {
      {"no file", {}, false, 0, 7, kGreyOnBlack, 0},
      {"1 and 14", SettingsRecord(1, 14), false, 1, 14, kYellowOnBlue, 1},
      {"monochrome ignores the file", SettingsRecord(1, 14), true, 0, 7, kGreyOnBlack, 0},
      {"200 bytes", long_file, false, 2, 15, MakeAttribute(15, 2, false), 2},
      {"reserved words set", SettingsRecord(1, 14, 0x7777), false, 1, 14, kYellowOnBlue, 1},
      // Out of range: passed on as they stand, the console takes them modulo.
      {"out of range", SettingsRecord(9, 20), false, 9, 20, MakeAttribute(4, 1, true), 9},
      {"negative", SettingsRecord(-1, -2), false, -1, -2, MakeAttribute(14, 7, true), 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The file of the case before must go, or the cases without one would read it.
    backend_.RemoveRecordFile(kSettingsFileName);
    if (!c.file.empty()) backend_.PutRecordFile(kSettingsFileName, c.file);
    ResetScreenModel();
    backend_.SetVideoMode(c.monochrome ? 7 : 3);
    RunUntilWaiting(RunProgram);
    EXPECT_EQ(ScreenBackground, c.background);
    EXPECT_EQ(ScreenForeground, c.foreground);
    EXPECT_EQ(AttributeAt(1, 1), c.attribute);
    EXPECT_EQ(Shown().border_color, c.border);
    // With no file, the expected vector is empty, and so is what RecordFile gives for a missing
    // name.
    EXPECT_EQ(backend_.RecordFile(kSettingsFileName), c.file) << "start-up never writes the file";
  }
}

TEST_F(MainMenuTest, AShortSettingsFileEndsTheStartWith100) {
  backend_.PutRecordFile(kSettingsFileName, std::vector<uint8_t>(100, 0));
  const ProgramExit exit = ExpectExit(RunProgram);
  EXPECT_EQ(exit.code, kShortRead);
  // rfind from position 0 tests for a prefix, so the place named after "at" is left open.
  EXPECT_EQ(exit.report.rfind("Runtime error 100 at ", 0), 0u);
}

TEST_F(MainMenuTest, MenuShowsEveryTextAndWaitsInTheChoiceField) {
  Type(" ");
  RunUntilWaiting(RunProgram);
  ExpectTexts(kMenuTexts);
  EXPECT_EQ(MenuDateText, "12/22/2026");
  EXPECT_EQ(WhereY(), 19);
  EXPECT_EQ(WhereX(), 31);
}

// The choice field after each way of leaving it. `screen_row` and `shown`
// tell where the run stopped waiting: the menu still, or a demonstration.
TEST_F(MainMenuTest, ChoiceFieldOpensAgainUnlessADemonstrationIsChosen) {
  struct Case {
    const char* name;
    std::string keys;
    int row;
    std::string_view shown;   // at column 1 of `row` when the run waits
    int clicks;
  };
  // Enter, PgDn and Down accept the digit, while Up and PgUp leave the field without starting
  // anything. In the last case the first Esc opens the question, and Enter, x and the second Esc
  // are each refused with a click, which makes three.
  const Case kCases[] = {
      {"5 Enter opens again", Keys({"5", kEnter}), 19, "                         ==>", 0},
      {"0 Enter opens again", Keys({"0", kEnter}), 19, "                         ==>", 0},
      {"3 Up starts nothing", Keys({"3", keys::kUp}), 19, "                         ==>", 0},
      {"3 PgUp starts nothing", Keys({"3", keys::kPgUp}), 19, "                         ==>", 0},
      {"3 PgDn starts the dates", Keys({"3", keys::kPgDn}), 1,
       "               Enter two dates, press ESC to quit.", 0},
      {"3 Down starts the dates", Keys({"3", keys::kDown}), 1,
       "               Enter two dates, press ESC to quit.", 0},
      {"1 Enter shows the instructions", Keys({"1", kEnter}), 2,
       "     COMMAND                         key", 0},
      {"2 Enter starts the data entry", Keys({"2", kEnter}), 1, "SCREEN 1 -- STRINGS", 0},
      {"4 Enter changes colours", Keys({"4", kEnter}), 1,
       "                                 CHANGE COLORS", 0},
      {"Esc then N reopens", Keys({kEsc, "n"}), 19, "                         ==>", 0},
      {"the quit question takes only Y or N", Keys({kEsc, kEnter, "x", kEsc}), 21,
       "                         QUIT NOW? (Y/N)", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResetScreenModel();
    backend_.ClearSounds();
    Type(" " + c.keys);
    RunUntilWaiting(RunProgram);
    // Only the start of the row is compared, because the choice field or further headings may
    // follow.
    EXPECT_EQ(RowText(c.row).substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(Clicks(), c.clicks);
    // No key may be left over, or the run would have stopped before the script was used up.
    EXPECT_EQ(backend_.KeysLeft(), 0u);
  }
}

TEST_F(MainMenuTest, EscBlanksTheFieldAndNoClearsTheQuestionLine) {
  // The 7 is typed so that there is something in the field for Esc to blank.
  Type(Keys({" ", "7", kEsc}));
  RunUntilWaiting(RunProgram);
  EXPECT_EQ(TextAt(31, 19, 1), " ");
  EXPECT_EQ(RowTrimmed(21), "                         QUIT NOW? (Y/N)");
  // The question fills columns 26 to 40, and the cursor waits one blank further on.
  EXPECT_EQ(WhereX(), 42);
  EXPECT_EQ(WhereY(), 21);

  ResetScreenModel();
  // A capital N here, where the table above uses a small one: both are taken.
  Type(Keys({" ", kEsc, "N"}));
  RunUntilWaiting(RunProgram);
  EXPECT_EQ(RowTrimmed(21), "");
  EXPECT_EQ(WhereX(), 31);
  EXPECT_EQ(WhereY(), 19);
}

TEST_F(MainMenuTest, TheMenuIsDrawnAgainAfterADemonstration) {
  // Instructions, then Space back to the menu: every menu text is there again.
  Type(Keys({" ", "1", kEnter, " "}));
  RunUntilWaiting(RunProgram);
  ExpectTexts(kMenuTexts);
  // The menu has no text in row 22, so anything found there would be left from the instructions.
  EXPECT_EQ(RowTrimmed(22), "");
  EXPECT_EQ(FieldNo, 1);
}

}   // namespace

namespace {

// A click or tap on a menu line starts its choice as its digit and Enter
// would, with a digit typed before or not; the quit line and the question's
// (Y/N) answer as Esc and the letter.
TEST_F(MainMenuTest, AClickOnAMenuLineChoosesIt) {
  struct Case {
    const char* name;
    std::string_view keys_before;
    std::vector<std::pair<uint8_t, uint8_t>> clicks;   // column, row
    int row_shown;
    std::string_view shown;   // row_shown when the run waits, without its trailing blanks
  };
  const Case kCases[] = {
      {"line 1",
       "",
       {{30, 8}},
       2,
       "     COMMAND                         key         key    key      key (IBM)"},
      {"the second row of line 2, after a 3 typed", "3", {{60, 11}}, 1, "SCREEN 1 -- STRINGS"},
      {"line 3", "", {{26, 13}}, 1, "               Enter two dates, press ESC to quit."},
      {"line 4", "", {{43, 15}}, 1, "                                 CHANGE COLORS"},
      {"beside line 4: nothing", "", {{44, 15}, {25, 8}}, 19, "                         ==>  _"},
      {"the Esc line", "", {{27, 17}}, 21, "                         QUIT NOW? (Y/N)"},
      {"the Esc line, then the N of the question", "", {{27, 17}, {39, 21}}, 21, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResetScreenModel();
    backend_.ClearSounds();
    // Type adds to the script, so the Space, the keys of the case and the clicks are taken in this
    // order.
    Type(" ");   // past the title
    Type(c.keys_before);
    for (const auto& [column, row] : c.clicks) backend_.Click(column, row);
    RunUntilWaiting(RunProgram);
    EXPECT_EQ(RowTrimmed(c.row_shown), c.shown);
    // This counts the click sounds of refused keys, not the mouse clicks, so even a click beside
    // the lines stays silent.
    EXPECT_EQ(Clicks(), 0);
  }
}

}   // namespace
