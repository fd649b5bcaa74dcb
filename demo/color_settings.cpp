/*
 * Runs a dialogue that lets the user change the two screen colours. FieldNo is the step counter:
 * the two number fields edit ScreenBackground and ScreenForeground directly, and the third step
 * applies them, redraws the screen and asks for consent. After each step CheckColorStep corrects
 * FieldNo, and the loop in ChangeColors goes on until FieldNo has passed the question.
 */
#include "demo/color_settings.h"

#include "console/console.h"
#include "demo/screen_text.h"
#include "demo/settings_file.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

constexpr ScreenText kColorList[] = {
    {34, 1, "CHANGE COLORS"},
    {22, 3, "Please enter your choice of colors or"},
    {22, 4, "press ESC to cancel."},
    {22, 6, "DARK COLORS       BRIGHT COLORS"},
    {22, 7, "--------------    -------------------"},
    {22, 8, "0 - Black         8  - Dark Grey"},
    {22, 9, "1 - Blue          9  - Bright Blue"},
    {22, 10, "2 - Green         10 - Bright Green"},
    {22, 11, "3 - Cyan          11 - Bright Cyan"},
    {22, 12, "4 - Red           12 - Bright Red"},
    {22, 13, "5 - Magenta       13 - Bright Magenta"},
    {22, 14, "6 - Brown         14 - Yellow"},
    {22, 15, "7 - Light Grey    15 - White"},
};

constexpr ScreenText kColorLabels[] = {
    {28, 20, "Background color (0-7):"},
    {28, 21, "Text color (0-15):"},
};

// One position lets 8 and 9 through and two let 16..99 through, so the ranges are checked after
// the edit. Both fields end in column 52.
constexpr uint8_t kBackgroundWidth = 1, kBackgroundColumn = 52, kBackgroundRow = 20;
constexpr uint8_t kForegroundWidth = 2, kForegroundColumn = 51, kForegroundRow = 21;
constexpr uint8_t kQuestionColumn = 28, kQuestionRow = 23, kAnswerColumn = 50;
constexpr int16_t kBackgroundStep = 1, kForegroundStep = 2, kConfirmStep = 3, kConfirmed = 4;

bool IsBackgroundColor(int16_t color) {
  return color >= 0 && color <= 7;
}
bool IsTextColor(int16_t color) {
  return color >= 0 && color <= 15;
}

// Shows the screen in the chosen colours and asks whether to keep them; a
// forward answer leaves FieldNo at kConfirmed for Yes and back at the
// background field for No.
void ConfirmColors() {
  // Applied first, so that the redraw already shows the new colours.
  ApplyColors();
  ShowColorScreen();
  WriteAt("Is this OK? (Y/N)", kQuestionColumn, kQuestionRow);
  uint8_t confirmation = 0;
  EditYesNo(confirmation, kAnswerColumn, kQuestionRow);
  // A FieldNo of 3 or less is a move backward; it stands as it is, and the answer is not looked
  // at.
  if (FieldNo != EscapeMark && FieldNo > kConfirmStep) {
    const bool yes = confirmation != 0 && IsAnswered(confirmation);
    FieldNo = yes ? kConfirmed : kBackgroundStep;
  }
  ClearLine(kQuestionColumn, kQuestionRow);
}

// Keeps FieldNo on a field whose colour is out of range, with the bell.
void CheckColorStep() {
  if (FieldNo == EscapeMark) return;
  if (FieldNo < 1) {
    FieldNo = kBackgroundStep;
  } else if (!IsBackgroundColor(ScreenBackground)) {
    // Tested whichever step has just ended, so a background of 8 never reaches the question.
    Beep();
    FieldNo = kBackgroundStep;
  } else if (!IsTextColor(ScreenForeground) && FieldNo > kForegroundStep) {
    // A bad text colour holds the user only on the way forward; going back to the background field
    // stays possible.
    Beep();
    FieldNo = kForegroundStep;
  } else if (FieldNo > kConfirmed) {
    // A jump beyond 4 lands on the question, so it cannot pass for a Yes.
    FieldNo = kConfirmStep;
  }
}

}   // namespace

void ShowColorScreen() {
  ClearScreen();
  WriteScreenTexts(kColorList);
  ReverseVideo();
  WriteAt("This is reverse video", 22, 17);
  NormalVideo();
  Emphasize();
  WriteAt("This is emphasized", 22, 18);
  EndEmphasis();
  WriteScreenTexts(kColorLabels);
  WriteIntAt(ScreenBackground, kBackgroundWidth, kBackgroundColumn, kBackgroundRow);
  WriteIntAt(ScreenForeground, kForegroundWidth, kForegroundColumn, kForegroundRow);
}

void ChangeColors() {
  ShowColorScreen();
  if (IsMonochrome()) {
    ShowError("YOU CANNOT CHANGE COLORS ON A MONOCHROME MONITOR");
    return;
  }
  // Kept because the fields overwrite the globals; Esc needs them, and so does the test for a real
  // change.
  const int16_t old_background = ScreenBackground;
  const int16_t old_foreground = ScreenForeground;
  FieldNo = kBackgroundStep;
  do {
    switch (FieldNo) {
      case kBackgroundStep:
        EditInteger(ScreenBackground, kBackgroundWidth, kBackgroundColumn, kBackgroundRow);
        break;
      case kForegroundStep:
        EditInteger(ScreenForeground, kForegroundWidth, kForegroundColumn, kForegroundRow);
        break;
      default:
        ConfirmColors();
        break;
    }
    CheckColorStep();
  } while (FieldNo <= kConfirmStep);

  if (FieldNo == EscapeMark) {
    ScreenBackground = old_background;
    ScreenForeground = old_foreground;
    ApplyColors();
  } else if (ScreenBackground != old_background || ScreenForeground != old_foreground) {
    SaveSettings();
  }
  FieldNo = 1;
}
