#include "screenlib/click_areas.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/pointer_keys.h"
#include "screenlib/internal/click_notes.h"
#include "screenlib/navigation.h"

namespace quarnelbrook {

namespace {

constexpr char kLeft[] = {0, 75};
constexpr char kRight[] = {0, 77};
constexpr char kUp[] = {0, 72};
constexpr char kDown[] = {0, 80};
constexpr int kMostSteps = 100;   // a walk through that many fields has lost its way

bool Covers(uint8_t x, uint8_t y, uint8_t width, uint8_t column, uint8_t row) {
  return row == y && column >= x && column < x + width;
}

struct Area {
  uint8_t x, y, width;
  std::string keys;
  bool Holds(uint8_t column, uint8_t row) const { return Covers(x, y, width, column, row); }
};

struct FieldArea {
  int16_t field;
  uint8_t x, y, width;
  bool Holds(uint8_t column, uint8_t row) const { return Covers(x, y, width, column, row); }
};

// What waits for a key now: a field editor or a prompt, the innermost last.
struct Wait {
  bool prompt;
  FieldArea field;         // a field's place
  const uint8_t* cursor;   // a line field's cursor and text, else null
  const std::string* text;
  std::vector<Area> answers;   // a prompt's
};

// A click on another field, followed step by step.
struct Walk {
  bool on = false;
  int16_t target = 0;
  int16_t last = 0;   // FieldNo the last step left from
  int16_t step = 0;   // +1 (Down) or -1 (Up)
  uint8_t column = 0;
  int steps = 0;
};

uint64_t noted_screen = ~uint64_t{0};
std::vector<Area> marked;
std::vector<FieldArea> fields;
std::vector<Wait> waits;
Walk walk;

// What was noted holds for the screen it was noted on.
void ForgetClearedScreen() {
  const uint64_t screen = detail::ScreensCleared();
  if (screen == noted_screen) return;
  noted_screen = screen;
  marked.clear();
  fields.clear();
}

std::string Repeat(const char (&key)[2], int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys.append(key, 2);
  return keys;
}

// The Left or Right keys that bring a line field's cursor to `column`, as
// far as they can: no further than behind the text.
std::string CursorKeys(const Wait& wait, uint8_t column) {
  if (wait.cursor == nullptr || wait.text == nullptr) return {};
  const int length = static_cast<int>(std::min<size_t>(wait.text->size(), 255));
  const int to = std::clamp(column - wait.field.x, 0, length);
  const int from = *wait.cursor;
  return to < from ? Repeat(kLeft, from - to) : Repeat(kRight, to - from);
}

std::string StepKeys() {
  walk.last = FieldNo;
  ++walk.steps;
  return walk.step > 0 ? std::string(kDown, 2) : std::string(kUp, 2);
}

const FieldArea* FieldAt(uint8_t column, uint8_t row) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->Holds(column, row)) return &*it;
  }
  return nullptr;
}

std::string KeysOfClick(uint8_t column, uint8_t row) {
  ForgetClearedScreen();
  walk.on = false;
  if (!waits.empty() && waits.back().prompt) {
    for (const Area& answer : waits.back().answers) {
      if (answer.Holds(column, row)) return answer.keys;
    }
    return {};
  }
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
    if (it->Holds(column, row)) return it->keys;
  }
  if (waits.empty()) return {};
  const Wait& wait = waits.back();
  const FieldArea* field = FieldAt(column, row);
  if (field == nullptr) return {};
  if (field->field == wait.field.field) return CursorKeys(wait, column);
  walk =
      Walk{true, field->field, 0, static_cast<int16_t>(field->field > FieldNo ? 1 : -1), column, 0};
  return StepKeys();
}

// After a step: on at the field the click named, there the cursor goes;
// a step refused (a check kept the field, a prompt came) ends the walk.
std::string KeysToFollow() {
  if (!walk.on) return {};
  const bool moved = !waits.empty() && !waits.back().prompt &&
                     waits.back().field.field == FieldNo && FieldNo == walk.last + walk.step;
  if (!moved || walk.steps >= kMostSteps) {
    walk.on = false;
    return {};
  }
  if (FieldNo == walk.target) {
    walk.on = false;
    return CursorKeys(waits.back(), walk.column);
  }
  return StepKeys();
}

// A click there types the keys of a prompt's answer or a marked area.
bool IsAnswer(uint8_t column, uint8_t row) {
  ForgetClearedScreen();
  const std::vector<Area>& areas =
      !waits.empty() && waits.back().prompt ? waits.back().answers : marked;
  return std::any_of(areas.begin(), areas.end(),
                     [&](const Area& area) { return area.Holds(column, row); });
}

void TakeClicks() {
  detail::SetClickKeys(&KeysOfClick, &KeysToFollow);
  detail::SetAnswerAt(&IsAnswer);
  ForgetClearedScreen();
}

}   // namespace

void MarkClickArea(uint8_t x, uint8_t y, uint8_t width, std::string_view keys) {
  TakeClicks();
  marked.push_back(Area{x, y, width, std::string(keys)});
}

namespace detail {

FieldClicks::FieldClicks(uint8_t x, uint8_t y, uint8_t width, const uint8_t* cursor,
                         const std::string* text) {
  TakeClicks();
  const FieldArea field{FieldNo, x, y, width};
  waits.push_back(Wait{false, field, cursor, text, {}});
  // Marks and screens are not fields.
  if (FieldNo < 1 || FieldNo >= PageDownMark || width == 0) return;
  std::erase_if(fields, [](const FieldArea& noted) { return noted.field == FieldNo; });
  fields.push_back(field);
}

FieldClicks::~FieldClicks() {
  waits.pop_back();
}

PromptClicks::PromptClicks(std::span<const ClickAnswer> answers) {
  TakeClicks();
  Wait wait{true, {}, nullptr, nullptr, {}};
  for (const ClickAnswer& answer : answers) {
    wait.answers.push_back(Area{answer.x, answer.y, answer.width, std::string(answer.keys)});
  }
  waits.push_back(std::move(wait));
}

PromptClicks::~PromptClicks() {
  waits.pop_back();
}

}   // namespace detail

}   // namespace quarnelbrook
