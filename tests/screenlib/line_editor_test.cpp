/*
 * Checks the editing steps that change a field's text, its cursor and the screen together. Start
 * draws the text and places the screen cursor; EditCommand or InsertAtCursor then updates the text
 * and cursor it is given and rewrites the cells affected. The text cursor counts from 0, so index
 * n stands at column kX + n. InsertAtCursor is given no position and writes from the screen
 * cursor, which therefore has to be placed first.
 */
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using LineEditorTest = ScreenlibTest;

// The field at column 10, row 5, ten cells wide, with "#" behind the text so
// that every cell a command writes shows.
constexpr uint8_t kX = 10, kY = 5, kWidth = 10;

struct Edit {
  std::string text;
  uint8_t cursor;
};

// The text must not be longer than kWidth, as the unsigned subtraction would wrap to a huge count.
Edit Start(const std::string& text, uint8_t cursor) {
  WriteAt(text + std::string(kWidth - text.size(), '#'), kX, kY);
  GotoXY(static_cast<uint8_t>(kX + cursor), kY);
  return {text, cursor};
}

TEST_F(LineEditorTest, EditCommandWritesExactlyTheChangedCells) {
  struct Case {
    const char* text;
    uint8_t cursor;
    KeyCommand command;
    const char* after;
    uint8_t cursor_after;
    const char* shown;
    int clicks;
  };
  // In the first case Backspace at 3 removes "c" at index 2. "def" moves left, one "_" covers the
  // old last cell, and the four "#" stay.
  constexpr Case kCases[] = {
      {"abcdef", 3, cmdBackspace, "abdef", 2, "abdef_####", 0},
      {"abcdef", 2, cmdDelete, "abdef", 2, "abdef_####", 0},
      {"abcdef", 6, cmdBackspace, "abcde", 5, "abcde_####", 0},
      {"abcdef", 0, cmdDelete, "bcdef", 0, "bcdef_####", 0},
      {"abcdef", 3, cmdClear, "", 0, "__________", 0},
      {"abcdef", 3, cmdHome, "abcdef", 0, "abcdef####", 0},
      {"abcdef", 3, cmdEnd, "abcdef", 6, "abcdef####", 0},
      {"abcdef", 3, cmdLeft, "abcdef", 2, "abcdef####", 0},
      {"abcdef", 3, cmdRight, "abcdef", 4, "abcdef####", 0},
      {"abcdef", 0, cmdLeft, "abcdef", 0, "abcdef####", 1},
      {"abcdef", 6, cmdRight, "abcdef", 6, "abcdef####", 1},
      {"abcdef", 0, cmdBackspace, "abcdef", 0, "abcdef####", 1},
      {"abcdef", 6, cmdDelete, "abcdef", 6, "abcdef####", 1},
      {"", 0, cmdLeft, "", 0, "##########", 1},
      {"abcdef", 3, cmdEnter, "abcdef", 3, "abcdef####", 0},   // not an editing command
      {"abcdef", 3, 'x', "abcdef", 3, "abcdef####", 0},
      {"abcdef", 9, cmdDelete, "abcdef", 6, "abcdef####", 1},   // a cursor past the text
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.cursor) + " " +
                 std::to_string(c.command));
    // Clicks are counted per case, so the count has to start from zero each time.
    ResetConsole();
    Edit e = Start(c.text, c.cursor);
    EditCommand(e.text, e.cursor, c.command, kWidth, kX, kY);
    EXPECT_EQ(e.text, c.after);
    EXPECT_EQ(e.cursor, c.cursor_after);
    EXPECT_EQ(TextAt(kX, kY, kWidth + 1), std::string(c.shown) + " ");
    EXPECT_EQ(Clicks(), c.clicks);
  }
}

TEST_F(LineEditorTest, BackspaceMovesTheScreenCursorWithTheBackspaceCharacter) {
  Edit e = Start("abc", 2);
  EditCommand(e.text, e.cursor, cmdBackspace, kWidth, kX, kY);
  // The screen cursor steps back to kX + 1, then "c" and "_" are written. The text cursor is 1, so
  // the two no longer match.
  EXPECT_EQ(CursorColumn(), kX + 3);   // behind "c" and the one "_"
}

TEST_F(LineEditorTest, InsertAtCursorShiftsTheRestWithinTheWidth) {
  Edit e = Start("abc", 1);
  InsertAtCursor(e.text, e.cursor, 'X', kWidth);
  EXPECT_EQ(e.text, "aXbc");
  EXPECT_EQ(e.cursor, 2);
  EXPECT_EQ(TextAt(kX, kY, kWidth), "aXbc######");
  EXPECT_EQ(CursorColumn(), kX + 4);

  Edit narrow = Start("abc", 0);
  InsertAtCursor(narrow.text, narrow.cursor, 'X', 2);   // writes at most two characters
  // The width limits the writing, not the text, which still grows to four characters.
  EXPECT_EQ(narrow.text, "Xabc");
  EXPECT_EQ(TextAt(kX, kY, kWidth), "Xac#######");   // "c" is not rewritten
}

TEST_F(LineEditorTest, ClearWritesAtMost80Underscores) {
  std::string text = "abc";
  uint8_t cursor = 1;
  EditCommand(text, cursor, cmdClear, 200, 1, 3);
  EXPECT_EQ(RowText(3), std::string(80, '_'));
  EXPECT_EQ(RowTrimmed(4), "");
}

TEST_F(LineEditorTest, FieldsEndAtColumn80AndOffTheScreenHaveNoCells) {
  // The arguments are width, column and row. The count is the smaller of the width and 81 minus
  // the column: at column 78 that is 3.
  EXPECT_EQ(FieldCellsOnScreen(5, 10, 5), 5);
  EXPECT_EQ(FieldCellsOnScreen(5, 76, 5), 5);
  EXPECT_EQ(FieldCellsOnScreen(5, 78, 5), 3);
  EXPECT_EQ(FieldCellsOnScreen(255, 1, 25), 80);
  EXPECT_EQ(FieldCellsOnScreen(5, 0, 5), 0);
  EXPECT_EQ(FieldCellsOnScreen(5, 81, 5), 0);
  EXPECT_EQ(FieldCellsOnScreen(5, 10, 0), 0);
  EXPECT_EQ(FieldCellsOnScreen(5, 10, 26), 0);
}

TEST_F(LineEditorTest, AConversionErrorIsReportedBehindTheFieldAndEndsTheRun) {
  // ExpectExit catches the end of the run, so the screen can still be examined. Column 15 means 14
  // blanks before the message.
  const ProgramExit exit = ExpectExit([] { ReportConversionError(15, 5, 3); });
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(RowTrimmed(5), std::string(14, ' ') + "** CONVERSION ERROR 3");
}

}   // namespace
