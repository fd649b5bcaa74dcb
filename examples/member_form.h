// One screen of a membership form: a name, an age, the date joined and
// whether the member wants the newsletter. This header names the libraries'
// names in full; member_form.cpp says `using namespace quarnelbrook` once.
#pragma once

#include <cstdint>
#include <string>

#include "datelib/date_record.h"

struct Member {
  std::string name;                                        // at most kNameLength characters
  int16_t age = 0;                                         // 1-120 once accepted
  quarnelbrook::DateRec joined = quarnelbrook::NullDate;   // a valid date once accepted
  uint8_t newsletter = 128;                                // yes/no value, Unanswered to begin with
};

inline constexpr uint8_t kNameLength = 25;

// Draws the form with the member's current values and edits them field by
// field until the user leaves the last step forward (true) or presses Esc
// (false). Enter, Down and Up move between the fields, page forward takes
// the form at once. A name left empty, an age outside 1-120, a missing date
// or an unanswered question is refused with a message on the way forward,
// and that field is edited again. The screen keeps the form afterwards.
bool EditMemberForm(Member& member);

// Writes the accepted member on rows 15-17 of the form.
void ShowMemberSummary(const Member& member);
