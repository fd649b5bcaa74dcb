// Clicks as keys on the virtual backend: where a click lands decides the
// keys it stands for, and the program reads only keys.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/screenlib/screenlib_fixture.h"

namespace {

// A form of three fields (rows 5, 7, 9 from column 10), the second of
// which refuses 0 going forward, and a marked area that types F2 and "AB";
// then a cleared screen with a "(Y/N)" question and the pause with its way
// back, and a last wait for any key.
struct Form {
  std::string name = "HELLO";
  int16_t number = 5;
  std::string town = "YORK";
  uint8_t save = 2;
};

void RunForm(Form& form) {
  ClearScreen();
  MarkClickArea(60, 12, 8, std::string_view("\0<AB", 4));
  FieldNo = 1;
  while (FieldNo >= 1 && FieldNo <= 3) {
    switch (FieldNo) {
      case 1:
        EditText(form.name, 10, 10, 5);
        break;
      case 2:
        EditInteger(form.number, 5, 10, 7);
        if (form.number == 0 && FieldNo == 3) {
          ShowError("THE NUMBER MAY NOT BE 0");
          FieldNo = 2;
        }
        break;
      default:
        EditText(form.town, 10, 10, 9);
        break;
    }
  }
  ClearScreen();
  WriteAt("SAVE? (Y/N)", 20, 15);
  AskYesNo(form.save, 32, 15);
  PauseOrBack();
  ReadKey();
}

// One part of a script: keys, or a click on column, row.
struct Step {
  std::string_view keys;
  uint8_t column = 0;
  uint8_t row = 0;
};

Step Keys(std::string_view keys) {
  return Step{keys};
}
Step ClickOn(uint8_t column, uint8_t row) {
  return Step{{}, column, row};
}

// Where the form waits after a case's steps: FieldNo, the text at column,
// row, and the cursor.
struct Waits {
  int16_t field_no;
  int row, column;
  std::string_view text;   // empty: the row is blank
  int cursor_x, cursor_y;
};

struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  Waits waits;
};

const std::string kDownDownUpUp =
    KeyScript(ExtendedKey::kDown, ExtendedKey::kDown, ExtendedKey::kUp, ExtendedKey::kUp);
const std::string kDownDown = KeyScript(ExtendedKey::kDown, ExtendedKey::kDown);
const std::string kDownDownDown =
    KeyScript(ExtendedKey::kDown, ExtendedKey::kDown, ExtendedKey::kDown);
const std::string kDownDownDownYes = kDownDownDown + "y";
// Field 2 emptied (0) on the way back to field 1, field 3 seen before.
const std::string kZeroInField2 = KeyScript(ExtendedKey::kDown, ExtendedKey::kDown,
                                            ExtendedKey::kUp, ExtendedKey::kF2, ExtendedKey::kUp);

class ClickAreasTest : public ScreenlibTest {};

TEST_F(ClickAreasTest, AClickTypesTheKeysOfWhatItLandsOn) {
  const ClickCase cases[] = {
      {"in the field being edited, inside its text",
       {ClickOn(12, 5), Keys("X")},
       {1, 5, 10, "HEXLLO____", 13, 5}},
      {"in the field being edited, behind its text: as far as Right goes",
       {ClickOn(18, 5), Keys("X")},
       {1, 5, 10, "HELLOX____", 16, 5}},
      {"on the cursor's own cell: nothing", {ClickOn(15, 5)}, {1, 5, 10, "HELLO_____", 15, 5}},
      {"on a field further on: Down to it, the cursor where clicked",
       {Keys(kDownDownUpUp), ClickOn(12, 9), Keys("X")},
       {3, 9, 10, "YOXRK_____", 13, 9}},
      {"on a field before: Up to it",
       {Keys(kDownDown), ClickOn(11, 5), Keys("X")},
       {1, 5, 10, "HXELLO____", 12, 5}},
      {"through a field whose check refuses: stops there, at the error's pause",
       {Keys(kZeroInField2), ClickOn(12, 9)},
       {3, 23, 28, "THE NUMBER MAY NOT BE 0", 53, 24}},
      {"and after the pause the refusing field waits",
       {Keys(kZeroInField2), ClickOn(12, 9), Keys(" ")},
       {2, 9, 10, "YORK      ", 10, 7}},
      {"a click on the error message goes on as Space",
       {Keys(kZeroInField2), ClickOn(12, 9), ClickOn(35, 23)},
       {2, 23, 1, {}, 10, 7}},
      {"on a field not edited yet on this screen: nothing",
       {ClickOn(12, 9), Keys("X")},
       {1, 5, 10, "HELLOX____", 16, 5}},
      {"on empty space: nothing, and no click",
       {ClickOn(70, 20), ClickOn(1, 1), Keys("X")},
       {1, 5, 10, "HELLOX____", 16, 5}},
      {"on an area the program marked: its keys",
       {ClickOn(63, 12)},
       {1, 5, 10, "AB________", 12, 5}},
      {"beside the marked area: nothing",
       {ClickOn(68, 12), ClickOn(59, 12)},
       {1, 5, 10, "HELLO_____", 15, 5}},
      {"on the N of a (Y/N) question",
       {Keys(kDownDownDown), ClickOn(29, 15)},
       {4, 15, 32, "NO", 64, 24}},
      {"on the Y of a (Y/N) question",
       {Keys(kDownDownDown), ClickOn(26, 15)},
       {4, 15, 32, "YES", 64, 24}},
      {"on what a question does not offer, or the cleared screen's marked area: nothing",
       {Keys(kDownDownDown), ClickOn(28, 15), ClickOn(63, 12), ClickOn(32, 15)},
       {4, 15, 20, "SAVE? (Y/N)", 32, 15}},
      {"on the pause's space bar words",
       {Keys(kDownDownDownYes), ClickOn(20, 24)},
       {5, 24, 1, {}, 1, 24}},
      {"on the pause's up-arrow words",
       {Keys(kDownDownDownYes), ClickOn(50, 24)},
       {3, 24, 1, {}, 1, 24}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsole();
    for (const Step& step : c.steps) {
      if (step.column != 0) {
        backend_.Click(step.column, step.row);
      } else {
        Type(step.keys);
      }
    }
    Form form;
    RunUntilWaiting([&] { RunForm(form); });
    const Waits& w = c.waits;
    EXPECT_EQ(FieldNo, w.field_no);
    if (w.text.empty()) {
      EXPECT_EQ(RowTrimmed(w.row), "");
    } else {
      EXPECT_EQ(TextAt(w.column, w.row, static_cast<int>(w.text.size())), w.text);
    }
    EXPECT_EQ(CursorColumn(), w.cursor_x);
    EXPECT_EQ(CursorRow(), w.cursor_y);
    EXPECT_EQ(Clicks(), 0);
  }
}

// The keys a click stands for are keys to the program: a click in the
// field that leads nowhere a key could go clicks as that key does.
TEST_F(ClickAreasTest, ARefusedKeyOfAClickClicksAsTheKeyWould) {
  Type(kDownDownUpUp);
  backend_.Click(11, 9);                                     // Down twice, then Left 3 times
  Type(KeyScript(ExtendedKey::kHome, ExtendedKey::kLeft));   // the Left at the start clicks
  Form form;
  RunUntilWaiting([&] { RunForm(form); });
  EXPECT_EQ(FieldNo, 3);
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(Clicks(), 1);
}

}   // namespace
