// member_form_check: runs the membership form on the virtual console with
// typed-in keys and checks what it keeps and shows. Needs no terminal; exits
// 1 when any case fails.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/version.h"
#include "datelib/datelib.h"
#include "member_form.h"
#include "screenlib/screenlib.h"
#include "testing/testing.h"

using namespace quarnelbrook;

namespace {

constexpr ExtendedKey kPgDn = ExtendedKey::kPgDn;
constexpr ExtendedKey kUp = ExtendedKey::kUp;

// One typed script and the state it must leave. The member's values are compared after a cancel
// too, because the form edits the caller's record directly.
struct Case {
  const char* what;
  std::string keys;
  bool accepted;
  const char* name;
  int16_t age;
  DateRec joined;
  uint8_t newsletter;
  int bells;   // one for each message shown
};

// In the scripts \r is Enter, y or n answers without Enter, and the last space passes the closing
// prompt. After a refusal the space dismisses the message and \x19 (Ctrl-Y) deletes the old entry
// before the new one is typed. The literal is split after \x19 because a following digit would be
// read as part of the hex escape. In the third case three Ups lead from the date to the age, to
// the name, and then stay on the name.
const Case kCases[] = {
    {"every field in turn", "Ann Lee\r42\r12251990\ry ", true, "Ann Lee", 42, {1990, 12, 25}, 1, 0},
    {"an age of 0 is refused and typed again",
     "Bo\r0\r \x19"
     "7\r010203\rn ",
     true,
     "Bo",
     7,
     {2003, 1, 2},
     0,
     1},
    {"Up from the first field stays on it",
     KeyScript(kUp, "Cy\r30\r01012000", kUp, kUp, kUp, "\r\r\ry "),
     true,
     "Cy",
     30,
     {2000, 1, 1},
     1,
     0},
    {"page forward checks the fields it skipped",
     KeyScript("Di", kPgDn, " \x19", "33\r12251989\ry "),
     true,
     "Di",
     33,
     {1989, 12, 25},
     1,
     1},
    {"Esc cancels in the date field", "Ed\r30\r\x1b", false, "Ed", 30, NullDate, 128, 0},
};

// Gives each case its own backend and a reset screen model, so that no keys, bells or text carry
// over from the case before.
bool Check(const Case& c) {
  VirtualBackend backend;
  ResetScreenModel();
  UseBackend(&backend);
  InitConsole();
  SetBreakCheck(false);
  backend.Type(c.keys);

  Member member;
  bool accepted = false;
  // A form that asks for a key beyond the script throws here, so a case that gets stuck fails
  // instead of waiting forever. The opposite mistake, returning too early, shows as KeysLeft above
  // 0.
  try {
    accepted = EditMemberForm(member);
  } catch (const ScriptExhausted&) {
    std::printf("FAIL %s: the form wanted more keys\n", c.what);
    return false;
  }
  bool ok = accepted == c.accepted && member.name == c.name && member.age == c.age &&
            SameDate(member.joined, c.joined) && member.newsletter == c.newsletter &&
            backend.CountBells() == c.bells && backend.KeysLeft() == 0;
  // Screen columns count from 1 and string offsets from 0, so column 33 is offset 32.
  ok = ok && backend.RowText(2).substr(32, 16) == "   NEW MEMBER   ";
  ok = ok && backend.RowText(5).substr(32, member.name.size()) == member.name;
  // Nothing may remain on row 23 when the form returns, whether accepted or cancelled.
  ok = ok && backend.RowText(23).find_first_not_of(' ') == std::string::npos;
  if (accepted) {
    ShowMemberSummary(member);
    // The summary starts in column 15, offset 14; the 42 characters are 13 for the fixed words and
    // 29 for the long date.
    ok = ok && backend.RowText(16).substr(14, 42) == "Member since " + LongDateText(member.joined);
  }
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", c.what);
  if (!ok) {
    std::printf(
        "     accepted %d, name \"%s\", age %d, date %s, newsletter %d, bells %d, keys left %zu\n",
        accepted, member.name.c_str(), member.age, DateText(member.joined).c_str(),
        member.newsletter, backend.CountBells(), backend.KeysLeft());
  }
  return ok;
}

}   // namespace

int main() {
  // The headers and the library linked come from one release.
  if (std::string(Version()) != QUARNELBROOK_VERSION_STRING) {
    std::printf("FAIL the library is %s, its headers %s\n", Version(), QUARNELBROOK_VERSION_STRING);
    return 1;
  }
  std::printf("quarnelbrook %s\n", Version());
  int failed = 0;
  // A failed case is counted and the rest still run, so one run reports them all.
  for (const Case& c : kCases) failed += Check(c) ? 0 : 1;
  std::printf("%d of %zu cases passed\n", static_cast<int>(std::size(kCases)) - failed,
              std::size(kCases));
  return failed == 0 ? 0 : 1;
}
