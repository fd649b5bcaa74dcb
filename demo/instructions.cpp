/*
 * Fills the screen with key help from two tables and holds it until a key ends the pause. The two
 * heading rows are placed by column and row, but the body simply follows the cursor, so it depends
 * on where the headings end and on each line being finished with WriteLine.
 */
#include "demo/instructions.h"

#include <string_view>

#include "console/console.h"
#include "demo/screen_text.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

constexpr ScreenText kHeadings[] = {
    {6, 1, "                              Labelled     Arrow   Ctrl     Function "},
    {6, 2, "COMMAND                         key         key    key      key (IBM)"},
};

// Rows 3 to 22, written one after another at the cursor; an empty text
// leaves its row empty.
constexpr std::string_view kBody[] = {
    "     --------------------------    --------     -----   ----     ---------",
    "  *  DELETE character at cursor      Del                  G         F1",
    "  *  DELETE character to left      Backspace",
    "  *  DELETE entire entry                                  Y         F2",
    "",
    "  *  MOVE LEFT one character                    left      S         F5",
    "  *  MOVE RIGHT one character                   right     D         F6",
    "",
    "  *  MOVE FORWARD to next field     Enter       down      X         F4",
    "  *  MOVE BACK to previous field                 up       E         F3",
    "",
    "  *  PAGE FORWARD to next screen                PgDn      C         F8",
    "  *  PAGE BACK to previous screen               PgUp      R         F7",
    "",
    "  *  CANCEL data entry               Esc",
    "",
    "  *  TO ENTER DATA:   Type the data & press Enter or a field or page key.",
    "  *  TO ENTER YES/NO: Type \"Y\" or \"N;\" don't press Enter.",
    "  *  TO ENTER A DATE: Type the month, 2 digits, the day, 2 digits,",
    "                      and the year, 2 or 4 digits, and press Enter.",
};

}   // namespace

void ShowInstructions() {
  ClearScreen();
  ReverseVideo();
  WriteScreenTexts(kHeadings);
  NormalVideo();
  // The headings leave the cursor at the end of row 2. This step brings it to row 3, from where
  // the 20 body lines reach row 22; a line added to kBody moves all those after it down.
  WriteLine();
  for (std::string_view line : kBody) {
    WriteText(line);
    WriteLine();
  }
  Pause();
  // Esc leaves FieldNo at EscapeMark, which RunMainMenu takes as a confirmed quit. Without this
  // reset, leaving the help with Esc would end the program.
  FieldNo = 1;
}
