#include "screenlib/prompts.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "screenlib/commands.h"
#include "screenlib/internal/click_notes.h"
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

// The words of a prompt's text that a click answers with, from its start.
struct PromptWords {
  uint8_t offset, width;
  const char* keys;
  uint8_t key_count;
};

struct Prompt {
  const char* text;
  uint8_t column;
  std::span<const PromptKey> keys;
  std::span<const PromptWords> words;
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

constexpr PromptWords kPauseWords[] = {
    {0, 27, " ", 1},   // PRESS SPACE BAR TO CONTINUE
};
constexpr PromptWords kPauseOrBackWords[] = {
    {0, 27, " ", 1},         // PRESS SPACE BAR TO CONTINUE
    {28, 22, "\0\x48", 2},   // OR UP-ARROW TO GO BACK
};

constexpr Prompt kPauseText{"PRESS SPACE BAR TO CONTINUE", 26, kPauseKeys, kPauseWords};
constexpr Prompt kPauseOrBackText{"PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK", 14,
                                  kPauseOrBackKeys, kPauseOrBackWords};

uint8_t UpperCase(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// Shows the prompt on the prompt line and waits for one of its keys, which
// moves FieldNo; every other key clicks. The prompt line is cleared after.
// A click on the prompt's words, or on `also` (the error shown above it),
// answers as its key would.
void WaitAtPrompt(const Prompt& prompt, std::span<const detail::ClickAnswer> also = {}) {
  ClearLine(1, kPromptRow);
  WriteAt(prompt.text, prompt.column, kPromptRow);
  std::vector<detail::ClickAnswer> answers(also.begin(), also.end());
  for (const PromptWords& words : prompt.words) {
    answers.push_back({static_cast<uint8_t>(prompt.column + words.offset), kPromptRow, words.width,
                       std::string_view(words.keys, words.key_count)});
  }
  const detail::PromptClicks clicks(answers);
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

// The answers of a "(Y/N)" the program wrote on row y in front of column x:
// the "(Y" and the "N)".
std::vector<detail::ClickAnswer> YesNoAnswers(uint8_t x, uint8_t y) {
  if (x < 6) return {};
  const size_t at = detail::Screen().RowText(y).rfind("(Y/N)", x - 6u);
  if (at == std::string::npos) return {};
  const auto column = static_cast<uint8_t>(at + 1);
  return {{column, y, 2, "Y"}, {static_cast<uint8_t>(column + 3), y, 2, "N"}};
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
  const std::vector<detail::ClickAnswer> answers = YesNoAnswers(x, y);
  const detail::PromptClicks clicks(answers);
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
  // A click on the message goes on as Space does.
  const detail::ClickAnswer message_answer{std::max<uint8_t>(column, 1), kErrorRow,
                                           static_cast<uint8_t>(shown.size()), " "};
  WaitAtPrompt(kPauseText, {&message_answer, 1});
  ClearLine(1, kErrorRow);
  FieldNo = field_before;
}

}   // namespace quarnelbrook
