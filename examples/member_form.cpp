#include "member_form.h"

#include "console/console.h"
#include "datelib/datelib.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

// The fields in the order FieldNo counts them; step 5 is the closing prompt.
enum Field : int16_t { kName = 1, kAge, kJoined, kNewsletter, kConfirm };

constexpr uint8_t kValueColumn = 33;

struct Label {
  uint8_t x, y;
  const char* text;
};
constexpr Label kLabels[] = {
    {15, 5, "Name ...........:"},
    {15, 7, "Age ............:"},
    {15, 9, "Date joined ....:"},
    {15, 11, "Newsletter? ....:"},
    {15, 20, "Enter or Down: next field    Up: previous field    Esc: cancel"},
};

constexpr uint8_t RowOf(Field field) {
  return static_cast<uint8_t>(5 + 2 * (field - kName));
}

void DrawForm(const Member& member) {
  NormalVideo();
  ClearScreen();
  ReverseVideo();
  WriteAt("   NEW MEMBER   ", 33, 2);
  NormalVideo();
  for (const Label& label : kLabels) WriteAt(label.text, label.x, label.y);
  WriteAt(member.name, kValueColumn, RowOf(kName));
  WriteIntAt(member.age, 3, kValueColumn, RowOf(kAge));
  ShowDateAt(member.joined, kValueColumn, RowOf(kJoined));
  WriteYesNoAt(member.newsletter, kValueColumn, RowOf(kNewsletter));
}

// The message for a value the form cannot take, or nullptr when it is fine.
const char* ProblemWith(const Member& member, int16_t field) {
  switch (field) {
    case kName:
      return member.name.empty() ? "PLEASE GIVE A NAME" : nullptr;
    case kAge:
      return member.age < 1 || member.age > 120 ? "AGE MUST BE 1 TO 120" : nullptr;
    case kJoined:
      return SameDate(member.joined, NullDate) ? "PLEASE GIVE THE DATE JOINED" : nullptr;
    case kNewsletter:
      return IsAnswered(member.newsletter) ? nullptr : "PLEASE ANSWER Y OR N";
    default:
      return nullptr;
  }
}

}   // namespace

bool EditMemberForm(Member& member) {
  DrawForm(member);
  FieldNo = kName;
  for (;;) {
    while (FieldNo >= kName && FieldNo <= kConfirm) {
      const int16_t field = FieldNo;
      switch (field) {
        case kName:
          EditText(member.name, kNameLength, kValueColumn, RowOf(kName));
          break;
        case kAge:
          EditInteger(member.age, 3, kValueColumn, RowOf(kAge));
          break;
        case kJoined:
          EditDate(member.joined, kValueColumn, RowOf(kJoined));
          break;
        case kNewsletter:
          EditYesNo(member.newsletter, kValueColumn, RowOf(kNewsletter));
          break;
        case kConfirm:
          PauseOrBack();
          break;
      }
      // Values are checked on the way forward only, so Up always gets back.
      if (FieldNo > field && FieldNo != EscapeMark) {
        if (const char* problem = ProblemWith(member, field)) {
          ShowError(problem);
          FieldNo = field;
        }
      }
      if (FieldNo < kName) FieldNo = kName;   // there is no screen before this one
    }
    if (FieldNo == EscapeMark) return false;
    // Page forward skips fields: the form is taken only when all of them pass.
    int16_t field = kName;
    while (field < kConfirm && ProblemWith(member, field) == nullptr) ++field;
    if (field == kConfirm) return true;
    ShowError(ProblemWith(member, field));
    FieldNo = field;
  }
}

void ShowMemberSummary(const Member& member) {
  WriteAt("Welcome, " + member.name + ".", 15, 15);
  WriteAt("Member since " + LongDateText(member.joined), 15, 16);
  WriteAt(member.newsletter == 0 ? "No newsletter." : "The newsletter comes monthly.", 15, 17);
}
