/*
 * Tests the prompts that hold a screen until a key is accepted: the pause, the pause that can go
 * back, the yes/no question and the error message. Some tests let the key script run dry, so that
 * the prompt is caught waiting and its text and cursor can be read. The others supply an accepted
 * key, let the prompt return and check FieldNo, the answer and the screen it leaves. Each refused
 * key sounds one click, so the click count tells how many keys were turned down.
 */
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using PromptsTest = ScreenlibTest;

const std::string kPauseText = "PRESS SPACE BAR TO CONTINUE";
const std::string kPauseOrBackText = "PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK";

// The old text covers columns 1 to 26 and the prompt starts in column 26, so the blanks in front
// of it prove that the row was cleared. Its 27 characters end in column 52 and the cursor waits in
// 53.
TEST_F(PromptsTest, PauseShowsItsPromptAndWaitsBehindIt) {
  WriteAt("old text on the prompt row", 1, 24);
  RunUntilWaiting(Pause);
  EXPECT_EQ(RowTrimmed(24), std::string(25, ' ') + kPauseText);
  EXPECT_EQ(CursorColumn(), 53);
  EXPECT_EQ(CursorRow(), 24);
}

struct PauseCase {
  std::string keys;
  int16_t field_no;
  int clicks;
};

// Space counts FieldNo up from 5 to 6 and Esc sets EscapeMark. Up is refused here, unlike in
// PauseOrBack, and costs one click although it is two bytes in the script.
TEST_F(PromptsTest, PauseTakesSpaceOrEscOnly) {
  const PauseCase cases[] = {
      {" ", 6, 0},
      {"\x1b", EscapeMark, 0},
      {"\r ", 6, 1},
      {"y\x03\x05\x12 ", 6, 4},
      {std::string(keys::kUp) + "\x1b", EscapeMark, 1},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    ResetConsole();
    // Must follow ResetConsole, which sets FieldNo back to 1 and drains the keys left in the
    // script.
    FieldNo = 5;
    Type(c.keys);
    Pause();
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(RowTrimmed(24), "");
  }
}

TEST_F(PromptsTest, PauseOrBackShowsItsPromptAndWaitsBehindIt) {
  RunUntilWaiting(PauseOrBack);
  EXPECT_EQ(RowTrimmed(24), std::string(13, ' ') + kPauseOrBackText);
  EXPECT_EQ(CursorColumn(), 64);
}

// The ways up lead from 5 to 4 and the ways to page back give PageUpMark. In the last case Enter,
// Down, PgDn, ^C and x are refused with five clicks before the space is taken.
TEST_F(PromptsTest, PauseOrBackTakesSpaceUpPageBackAndEsc) {
  const PauseCase cases[] = {
      {" ", 6, 0},
      {std::string(keys::kUp), 4, 0},
      {std::string(keys::kF3), 4, 0},
      {"\x05", 4, 0},
      {"\v", 4, 0},
      {std::string(keys::kPgUp), PageUpMark, 0},
      {std::string(keys::kF7), PageUpMark, 0},
      {"\x12", PageUpMark, 0},
      {"\x1b", EscapeMark, 0},
      {'\r' + std::string(keys::kDown) + std::string(keys::kPgDn) + "\x03x ", 6, 5},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    ResetConsole();
    FieldNo = 5;
    Type(c.keys);
    PauseOrBack();
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(RowTrimmed(24), "");
  }
}

// Only three cells belong to the answer, so X, Y and Z are blanked and the W behind them stays.
TEST_F(PromptsTest, AskYesNoBlanksItsCellsAndWaitsOnTheFirst) {
  WriteAt("XYZW", 30, 10);
  RunUntilWaiting([] {
    uint8_t answer = Unanswered;
    AskYesNo(answer, 30, 10);
  });
  EXPECT_EQ(TextAt(30, 10, 4), "   W");
  EXPECT_EQ(CursorColumn(), 30);
  EXPECT_EQ(CursorRow(), 10);
}

// The fifth case refuses Esc, Enter, ^C, a blank, x and F1, six clicks, before y answers. The code
// 0xD9 is 'Y' plus 128 and must not pass for it. FieldNo keeps its 7, because a question is not a
// field of the form.
TEST_F(PromptsTest, AskYesNoTakesYAndNInEitherCase) {
  struct Case {
    std::string keys;
    uint8_t answer;
    const char* shown;
    int clicks;
  };
  const Case cases[] = {
      {"y", 1, "YES", 0},
      {"Y", 1, "YES", 0},
      {"n", 0, "NO ", 0},
      {"N", 0, "NO ", 0},
      {"\x1b\r\x03 x" + std::string(keys::kF1) + "y", 1, "YES", 6},
      {"\xd9n", 0, "NO ", 1},   // no letter outside a-z is folded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    ResetConsole();
    FieldNo = 7;
    Type(c.keys);
    uint8_t answer = Unanswered;
    AskYesNo(answer, 30, 10);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(TextAt(30, 10, 3), c.shown);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(FieldNo, 7);
  }
}

TEST_F(PromptsTest, ShowErrorCentresTheMessageBeepsAndPauses) {
  WriteAt("an old error", 1, 23);
  // The script is empty, so this stops inside the pause, with the message and the prompt both on
  // the screen.
  RunUntilWaiting([] { ShowError("BAD"); });
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(RowTrimmed(23), std::string(37, ' ') + "BAD");   // column (80 - 3) div 2 = 38
  EXPECT_EQ(RowTrimmed(24), std::string(25, ' ') + kPauseText);
  EXPECT_EQ(CursorColumn(), 53);
}

// The column is (80 - length) div 2, but at least 1: length 2 gives 39, while 79 and 80 give 0 and
// are moved to 1. Longer messages are cut to 80 characters.
TEST_F(PromptsTest, ShowErrorPlacesEveryLength) {
  struct Case {
    size_t length;
    int column;
    size_t shown;
  };
  constexpr Case kCases[] = {
      {0, 40, 0},  {1, 39, 1},  {2, 39, 2},  {78, 1, 78},
      {79, 1, 79}, {80, 1, 80}, {81, 1, 80}, {200, 1, 80},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    ResetConsole();
    std::string message;
    // Running letters make a shifted or wrongly cut message differ from the expected one, which a
    // single repeated letter could hide.
    for (size_t i = 0; i < c.length; ++i) message.push_back(static_cast<char>('A' + i % 26));
    RunUntilWaiting([&] { ShowError(message); });
    const std::string expected =
        c.shown == 0
            ? ""
            : std::string(static_cast<size_t>(c.column - 1), ' ') + message.substr(0, c.shown);
    EXPECT_EQ(RowTrimmed(23), expected);
    EXPECT_EQ(Bells(), 1);
    // An 80-character message wraps to row 24, which the pause then clears.
    EXPECT_EQ(RowTrimmed(24), std::string(25, ' ') + kPauseText);
  }
}

// A pause by itself would turn 4 into 5 or EscapeMark. ShowError must hand back the 4, so that the
// user returns to the field that was wrong.
TEST_F(PromptsTest, ShowErrorLeavesFieldNoAndClearsItsRows) {
  for (const char* keys : {" ", "\x1b", "\r\r "}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    ResetConsole();
    FieldNo = 4;
    Type(keys);
    ShowError("INVALID DAY");
    EXPECT_EQ(FieldNo, 4);
    EXPECT_EQ(RowTrimmed(23), "");
    EXPECT_EQ(RowTrimmed(24), "");
  }
}

}   // namespace
