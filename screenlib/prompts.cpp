#include "screenlib/prompts.h"

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/navigation.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"

namespace quarnelbrook {

namespace {

constexpr uint8_t kErrorRow = 23;
constexpr uint8_t kPromptRow = 24;

struct Prompt {
  const char* text;
  uint8_t column;
};

constexpr Prompt kPauseText{"PRESS SPACE BAR TO CONTINUE", 26};
constexpr Prompt kPauseOrBackText{"PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK", 14};

uint8_t UpperCase(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

}   // namespace

void Pause() {
  ClearLine(1, kPromptRow);
  WriteAt(kPauseText.text, kPauseText.column, kPromptRow);
  for (;;) {
    KeyCommand key;
    ReadCommand(key);
    if (key == ' ') {
      FieldNo = static_cast<int16_t>(FieldNo + 1);
      break;
    }
    if (key == cmdEscape) {
      FieldNo = EscapeMark;
      break;
    }
    Click();
  }
  ClearLine(1, kPromptRow);
}

void PauseOrBack() {
  ClearLine(1, kPromptRow);
  WriteAt(kPauseOrBackText.text, kPauseOrBackText.column, kPromptRow);
  for (;;) {
    KeyCommand key;
    ReadCommand(key);
    if (key == ' ') {
      FieldNo = static_cast<int16_t>(FieldNo + 1);
    } else if (key == cmdUp) {
      FieldNo = static_cast<int16_t>(FieldNo - 1);
    } else if (key == cmdPageUp) {
      FieldNo = PageUpMark;
    } else if (key == cmdEscape) {
      FieldNo = EscapeMark;
    } else {
      Click();
      continue;
    }
    break;
  }
  ClearLine(1, kPromptRow);
}

void AskYesNo(uint8_t& answer, uint8_t x, uint8_t y) {
  WriteAt("   ", x, y);
  GotoXY(x, y);
  KeyCommand key;
  for (;;) {
    ReadCommand(key);
    key = UpperCase(key);
    if (key == 'Y' || key == 'N') break;
    Click();
  }
  answer = key == 'Y' ? 1 : 0;
  WriteAt(key == 'Y' ? "YES" : "NO ", x, y);
}

void ShowError(std::string_view message) {
  const std::string_view shown = message.substr(0, kMaxLineText);
  const int16_t field_before = FieldNo;
  Beep();
  ClearLine(1, kErrorRow);
  // Messages of 79 and 80 characters give column 0, which the console
  // ignores: they start at column 1, where ClearLine left the cursor.
  const auto column = static_cast<uint8_t>((kMaxLineText - shown.size()) / 2);   // 0..40
  WriteAt(shown, column, kErrorRow);
  Pause();
  ClearLine(1, kErrorRow);
  FieldNo = field_before;
}

}   // namespace quarnelbrook
