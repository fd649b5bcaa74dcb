// Clicks as keys: the console turns a click it reads from the backend into
// the keys that would have the same effect, which the program then reads as
// keys. What a click stands for is known only to the layer that draws the
// fields and prompts; it tells the console here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnelbrook::detail {

// The key codes a click on column, row stands for (an extended key as 0 and
// its scan code); empty where a click does nothing.
using ClickKeys = std::string (*)(uint8_t column, uint8_t row);

// The keys that follow once the program has read every key fed so far,
// before the host's next: a click that takes more than one step (moving
// from field to field through their checks) feeds its next step here, after
// seeing where the last one led. Empty for none.
using FollowKeys = std::string (*)();

// Chooses what clicks stand for; without one a click does nothing.
void SetClickKeys(ClickKeys click_keys, FollowKeys follow_keys);

// Whether a click on column, row answers something (a prompt's answer, an
// area the program marked) rather than going to a field or to nothing. A
// phone's page leaves its keyboard down for a tap that answers.
using AnswerAt = bool (*)(uint8_t column, uint8_t row);
void SetAnswerAt(AnswerAt answer_at);
bool IsAnswerAt(uint8_t column, uint8_t row);

// Keys that ReadKey gives, typed and in order, before any key of the host.
void FeedKeys(std::string_view keys);

// Counts the screens cleared since the program started (ClearScreen and a
// reset of the console each count): what was noted on a screen holds while
// this stays the same.
uint64_t ScreensCleared();

}   // namespace quarnelbrook::detail
