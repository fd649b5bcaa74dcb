// The title and farewell screens that frame a run.
#include "console/console.h"
#include "demo/main_menu.h"
#include "demo/screen_text.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

// The box is 18 characters wide and covers columns 31 to 48.
constexpr uint8_t kTitleColumn = 31;

constexpr ScreenText kTitleTop[] = {
    {kTitleColumn, 6, "------------------"},
    {kTitleColumn, 7, "                  "},
};

// Kept apart from the tables around it because it alone is drawn in reverse video. Each text is
// padded to the full 18 characters, so the reversed area is an even block.
constexpr ScreenText kTitleName[] = {
    {kTitleColumn, 8, "   Demonstration  "},
    {kTitleColumn, 9, "        of        "},
    {kTitleColumn, 10, "   Quarnelbrook   "},
    {kTitleColumn, 11, "  User Interface  "},
};

constexpr ScreenText kTitleBottom[] = {
    {kTitleColumn, 12, "                  "},
    {kTitleColumn, 13, "------------------"},
    {23, 18, "    Brimcott Software Services"},
    {23, 19, "    417 Tallowmere Road, Brimcott Falls, ZQ 00417"},
    {23, 21, "    Free to use, copy and change under the MIT License"},
};

constexpr ScreenText kFarewell[] = {
    {12, 5, "Thank you for trying the Brimcott User Interface Demonstration"},
    {12, 6, "Program.  Please send me your comments and suggestions."},
    {30, 10, "The Brimcott Software team"},
    {24, 11, "Brimcott Software Services"},
    {29, 12, "417 Tallowmere Road"},
    {28, 13, "Brimcott Falls, ZQ 00417"},
};

}   // namespace

void ShowTitleScreen() {
  ClearScreen();
  WriteScreenTexts(kTitleTop);
  ReverseVideo();
  WriteScreenTexts(kTitleName);
  NormalVideo();
  WriteScreenTexts(kTitleBottom);

  // Removes any older value, so that EscapeMark after the pause can only come from this key press.
  FieldNo = 0;
  Pause();
  if (FieldNo == EscapeMark) {
    // The title's last text is on row 21, so output that follows the program's end starts below
    // it. This exit skips both the menu and the farewell.
    GotoXY(1, 23);
    ExitProgram(0);
  }
}

void ShowFarewell() {
  ClearScreen();
  WriteScreenTexts(kFarewell);
  // The last text ends on row 13; two line ends bring the cursor to column 1 of row 15.
  WriteLine();
  WriteLine();
}
