#include "screenlib/prompts.h"

#include <span>

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/navigation.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"

namespace quarnelbrook {

namespace {

constexpr uint8_t kErrorRow = 23;
constexpr uint8_t kPromptRow = 24;

// A key a prompt takes: FieldNo moves on by `step`, or becomes `mark`.
struct PromptKey {
  KeyCommand key;
  int16_t step;
  int16_t mark;   // 0: none
};

struct Prompt {
  const char* text;
  uint8_t column;
  std::span<const PromptKey> keys;
};

constexpr PromptKey kPauseKeys[] = {
    {' ', 1, 0},
    {cmdEscape, 0, EscapeMark},
};
constexpr PromptKey kPauseOrBackKeys[] = {
    {' ', 1, 0},
    {cmdUp, -1, 0},
    {cmdPageUp, 0, PageUpMark},
    {cmdEscape, 0, EscapeMark},
};

constexpr Prompt kPauseText{"PRESS SPACE BAR TO CONTINUE", 26, kPauseKeys};
constexpr Prompt kPauseOrBackText{"PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK", 14,
                                  kPauseOrBackKeys};

uint8_t UpperCase(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// Shows the prompt on the prompt line and waits for one of its keys, which
// moves FieldNo; every other key clicks. The prompt line is cleared after.
void WaitAtPrompt(const Prompt& prompt) {
  ClearLine(1, kPromptRow);
  WriteAt(prompt.text, prompt.column, kPromptRow);
  const PromptKey* taken = nullptr;
  while (taken == nullptr) {
    KeyCommand key;
    ReadCommand(key);
    for (const PromptKey& candidate : prompt.keys) {
      if (candidate.key == key) taken = &candidate;
    }
    if (taken == nullptr) Click();
  }
  FieldNo = taken->mark != 0 ? taken->mark : static_cast<int16_t>(FieldNo + taken->step);
  ClearLine(1, kPromptRow);
}

}   // namespace

void Pause() {
  WaitAtPrompt(kPauseText);
}

void PauseOrBack() {
  WaitAtPrompt(kPauseOrBackText);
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
