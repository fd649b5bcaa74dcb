/*
 * Checks the two steps of moving through a form: MoveField turns the key that ended a field into a
 * new FieldNo, and NextScreen turns a FieldNo outside the steps into a move of ScreenNo. Both work
 * on globals, so each case sets them before the call.
 */
#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using NavigationTest = ScreenlibTest;

TEST_F(NavigationTest, MoveFieldFollowsTheTerminator) {
  struct Case {
    int16_t field_no;
    int16_t command;
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {3, cmdEnter, 4},
      {3, cmdDown, 4},
      {3, cmdUp, 2},
      {1, cmdUp, 0},
      {3, cmdPageDown, PageDownMark},
      {3, cmdPageUp, PageUpMark},
      {3, cmdEscape, EscapeMark},
      {3, 'a', 3},
      {3, cmdHome, 3},
      {3, cmdNone, 3},
      {3, 256 + cmdEnter, 3},           // only the exact code counts
      {EscapeMark, cmdEnter, -32768},   // counting wraps in 16 bits
      {-32768, cmdUp, 32767},
  };
  // Enter and Down add one, Up takes one away, and paging or Esc replaces the number with a mark.
  // Field 1 with Up gives 0, which NextScreen reads as going back.
  for (const Case& c : kCases) {
    FieldNo = c.field_no;
    MoveField(c.command);
    EXPECT_EQ(FieldNo, c.expected) << c.field_no << " " << c.command;
  }
}

TEST_F(NavigationTest, NextScreenTurnsFieldNoIntoAScreenMove) {
  struct Case {
    int16_t field_no;
    int16_t screen_no;
  };
  constexpr Case kCases[] = {
      {0, 2},   // up from the first field
      {PageUpMark, 2}, {-32768, 2}, {EscapeMark, EscapeMark}, {PageDownMark, 4},
      {5, 4},   // one past the last step
      {1, 4},
  };
  for (const Case& c : kCases) {
    // Reset for each case, since NextScreen changes it: 2 is then one screen back and 4 one on.
    ScreenNo = 3;
    FieldNo = c.field_no;
    NextScreen();
    EXPECT_EQ(ScreenNo, c.screen_no) << c.field_no;
  }
}

}   // namespace
