// Internal to the screen and date libraries: what the field editors and
// prompts note of their places on the screen, so that a click can be told
// as the keys that do the same (screenlib/click_areas.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarnelbrook::detail {

// While it lives, the field FieldNo at column x, row y, `width` cells wide,
// waits for keys, and the field is noted for the current screen: a click on
// it from another field of the screen moves there as Down or Up would, one
// step at a time. A field on the line editor gives its cursor and text, so
// that a click in it moves the cursor as Left and Right would.
class FieldClicks {
 public:
  FieldClicks(uint8_t x, uint8_t y, uint8_t width, const uint8_t* cursor = nullptr,
              const std::string* text = nullptr);
  ~FieldClicks();
  FieldClicks(const FieldClicks&) = delete;
  FieldClicks& operator=(const FieldClicks&) = delete;
};

// An answer a prompt offers: a click on its cells types its keys.
struct ClickAnswer {
  uint8_t x, y, width;
  std::string_view keys;
};

// While it lives, a prompt waits and only its answers are clickable.
class PromptClicks {
 public:
  explicit PromptClicks(std::span<const ClickAnswer> answers);
  ~PromptClicks();
  PromptClicks(const PromptClicks&) = delete;
  PromptClicks& operator=(const PromptClicks&) = delete;
};

}   // namespace quarnelbrook::detail
