/*
 * Demonstrates the entry fields on four data screens and a closing question. ScreenNo picks the
 * screen in DataEntryDemo, and FieldNo picks the step within it. Each data screen draws its labels
 * and stored values, then hands RunFields a step that edits the field FieldNo names; the edit
 * moves FieldNo, and once it leaves the range NextScreen moves ScreenNo. One DemoRecord serves all
 * the screens, so values typed earlier are shown again when the user returns.
 */
#include "demo/data_entry_demo.h"

#include <string_view>

#include "console/console.h"
#include "demo/screen_text.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

constexpr int16_t kEndScreen = 5;
constexpr int16_t kPastEndScreen = 6;   // only the end screen's No gives it

// Clears the screen and writes the reverse-video heading at 1, 1, such as
// "SCREEN 2 -- INTEGERS".
void WriteHeading(std::string_view title) {
  // The texts below carry no position: the heading lands where ClearScreen leaves the cursor.
  ClearScreen();
  ReverseVideo();
  WriteText("SCREEN ");
  WriteInt(ScreenNo);
  WriteText(title);
  NormalVideo();
}

// Runs `step` for FieldNo while it lies in 1..last_step, then moves ScreenNo.
template <typename Step>
void RunFields(int16_t last_step, Step step) {
  // A screen starts at its first field even when the user comes back to it from a later one.
  FieldNo = 1;
  while (FieldNo >= 1 && FieldNo <= last_step) step();
  // FieldNo still holds the value that ended the loop, below 1 or above last_step, when this runs.
  NextScreen();
}

// --- Screen 1 ---------------------------------------------------------------

struct TextField {
  std::string DemoRecord::*field;
  std::string_view label;
  uint8_t max_length;
  uint8_t row;
};

constexpr uint8_t kLabelColumn = 9, kTextColumn = 21;
// The position in the table is the step number less 1, so the order here is the order of editing.
// Clearing, drawing and editing all go through this table; a row added before Zip also moves
// kZipStep.
constexpr TextField kTextFields[] = {
    {&DemoRecord::FirstName, "First name:", 15, 8},
    {&DemoRecord::LastName, "Last name:", 10, 9},
    {&DemoRecord::Address1, "Address 1:", 15, 10},
    {&DemoRecord::Address2, "Address 2:", 15, 11},
    {&DemoRecord::City, "City:", 15, 12},
    {&DemoRecord::State, "State:", 2, 13},
    {&DemoRecord::Zip, "Zip:", 5, 14},
};
constexpr int16_t kZipStep = 7;

bool IsValidZip(const std::string& zip) {
  if (zip.empty()) return true;
  // Must come before the loop, which reads five characters: "1234" stops here, while "12a45" fails
  // at index 2.
  if (zip.size() < 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (zip[i] < '0' || zip[i] > '9') return false;
  }
  return true;
}

// The Zip step keeps the user in the field, whatever key left it, until the
// Zip is empty or starts with five digits.
void EditZip(DemoRecord& record) {
  const TextField& zip = kTextFields[kZipStep - 1];
  for (;;) {
    EditText(record.Zip, zip.max_length, kTextColumn, zip.row);
    if (IsValidZip(record.Zip)) return;
    ShowError("MUST BE NUMERIC OR NOT ENTERED");
    // The rejected text is dropped, so the next round starts empty, and leaving the field empty is
    // accepted.
    record.Zip.clear();
    // The edit has already moved FieldNo; this cancels the move.
    FieldNo = kZipStep;
  }
}

// --- Screens 2 and 3 --------------------------------------------------------

constexpr uint8_t kArrowColumn = 9, kValueColumn = 14, kFirstValueRow = 8;
constexpr uint8_t kTotalLabelColumn = 7, kTotalColumn = 13, kTotalRow = 12;
// The pause counts as a fourth step after the three values, so RunFields does not leave the screen
// as soon as the last value is entered. PauseOrBack has to move FieldNo, or the same step would
// run again.
constexpr int16_t kNumberPauseStep = 4;

constexpr uint8_t kIntegerWidth = 4, kIntegerTotalWidth = 5;
// A total is one position wider than its values and starts one column further left, so both end in
// the same column: 17 for integers, 24 for reals.
constexpr uint8_t kRealWidth = 11, kRealTotalWidth = 12, kRealDecimals = 3;

void WriteNumberLabels() {
  for (uint8_t row = kFirstValueRow; row < kFirstValueRow + 3; ++row) {
    WriteAt("==>", kArrowColumn, row);
  }
  WriteAt("TOTAL", kTotalLabelColumn, kTotalRow);
}

// Steps 1..3 give rows 8..10, the rows that carry the arrows.
uint8_t ValueRow(int16_t step) {
  return static_cast<uint8_t>(kFirstValueRow + step - 1);
}

// --- Screen 4 ---------------------------------------------------------------

constexpr ScreenText kBooleanTexts[] = {
    {3, 8, "TYPE OF CO-BORROWER.  Type \"Y\" for all that apply."},
    {3, 9, "\"No\" will be assumed if you just press <RETURN>."},
    {5, 10, "1 - Another person will be jointly obligated with borrower"},
    {5, 11, "2 - Borrower is relying on income of another person"},
    {5, 12, "3 - Married, living in a community property state"},
    {3, 14, "Epimenides the Cretan says, \"All Cretans are liars!\"  Is he lying?"},
};

constexpr uint8_t kAnswerColumn = 71;
constexpr uint8_t DemoRecord::*kBooleans[] = {&DemoRecord::Boolean1, &DemoRecord::Boolean2,
                                              &DemoRecord::Boolean3, &DemoRecord::Boolean4};
// Goes in parallel with kBooleans: entry i of both belongs to step i + 1. The rows repeat those of
// the questions in kBooleanTexts, where row 13 is left blank, and the longest question ends in
// column 68, short of the answers.
constexpr uint8_t kBooleanRows[] = {10, 11, 12, 14};
constexpr int16_t kBooleanPauseStep = 5;

}   // namespace

void ClearDemoRecord(DemoRecord& record) {
  record.Boolean1 = record.Boolean2 = record.Boolean3 = record.Boolean4 = 0;
  record.Real1 = record.Real2 = record.Real3 = record.RealTotal = 0;
  record.Integer1 = record.Integer2 = record.Integer3 = record.IntegerTotal = 0;
  for (const TextField& field : kTextFields) (record.*field.field).clear();
}

void StringsScreen(DemoRecord& record) {
  WriteHeading(" -- STRINGS");
  for (const TextField& field : kTextFields) {
    WriteAt(field.label, kLabelColumn, field.row);
    WriteAt(record.*field.field, kTextColumn, field.row);
  }
  RunFields(kZipStep, [&record] {
    if (FieldNo == kZipStep) {
      EditZip(record);
      return;
    }
    // FieldNo is 1..6 here, since RunFields bounds it and the Zip step has returned, so the index
    // is 0..5.
    const TextField& field = kTextFields[FieldNo - 1];
    EditText(record.*field.field, field.max_length, kTextColumn, field.row);
  });
}

void ShowIntegerTotal(DemoRecord& record) {
  // Each value is -999..9999, so the sum is -2997..29997; the 16-bit
  // wrap only matters for values the field cannot produce.
  record.IntegerTotal = static_cast<int16_t>(record.Integer1 + record.Integer2 + record.Integer3);
  WriteIntAt(record.IntegerTotal, kIntegerTotalWidth, kTotalColumn, kTotalRow);
}

void IntegersScreen(DemoRecord& record) {
  int16_t* const values[] = {&record.Integer1, &record.Integer2, &record.Integer3};
  WriteHeading(" -- INTEGERS");
  WriteNumberLabels();
  for (int16_t step = 1; step <= 3; ++step) {
    WriteIntAt(*values[step - 1], kIntegerWidth, kValueColumn, ValueRow(step));
  }
  WriteIntAt(record.IntegerTotal, kIntegerTotalWidth, kTotalColumn, kTotalRow);
  RunFields(kNumberPauseStep, [&] {
    if (FieldNo == kNumberPauseStep) {
      PauseOrBack();
      return;
    }
    const int16_t step = FieldNo;
    EditInteger(*values[step - 1], kIntegerWidth, kValueColumn, ValueRow(step));
    // Redone after each edit, whichever key ended it, so the total agrees with the values even
    // when the user leaves the screen early.
    ShowIntegerTotal(record);
  });
}

void ShowRealTotal(DemoRecord& record) {
  // The order of the additions can change the last bits of a double: (0.1 + 0.2) + 0.3 gives
  // 0.6000000000000001, but 0.1 + (0.2 + 0.3) gives 0.6.
  record.RealTotal = (record.Real1 + record.Real2) + record.Real3;
  WriteRealAt(record.RealTotal, kRealTotalWidth, kRealDecimals, kTotalColumn, kTotalRow);
}

void RealsScreen(DemoRecord& record) {
  double* const values[] = {&record.Real1, &record.Real2, &record.Real3};
  WriteHeading(" -- REALS");
  WriteNumberLabels();
  for (int16_t step = 1; step <= 3; ++step) {
    WriteRealAt(*values[step - 1], kRealWidth, kRealDecimals, kValueColumn, ValueRow(step));
  }
  WriteRealAt(record.RealTotal, kRealTotalWidth, kRealDecimals, kTotalColumn, kTotalRow);
  RunFields(kNumberPauseStep, [&] {
    if (FieldNo == kNumberPauseStep) {
      PauseOrBack();
      return;
    }
    const int16_t step = FieldNo;
    EditReal(*values[step - 1], kRealWidth, kRealDecimals, kValueColumn, ValueRow(step));
    ShowRealTotal(record);
  });
}

void BooleansScreen(DemoRecord& record) {
  WriteHeading(" -- BOOLEANS");
  WriteScreenTexts(kBooleanTexts);
  for (size_t i = 0; i < 4; ++i) WriteYesNoAt(record.*kBooleans[i], kAnswerColumn, kBooleanRows[i]);
  RunFields(kBooleanPauseStep, [&record] {
    if (FieldNo == kBooleanPauseStep) {
      PauseOrBack();
      return;
    }
    // Steps 1..4 become indexes 0..3; step 5, the pause, has returned above.
    const auto i = static_cast<size_t>(FieldNo - 1);
    EditYesNo(record.*kBooleans[i], kAnswerColumn, kBooleanRows[i]);
  });
}

void EndOfDemoScreen() {
  ClearScreen();
  WriteAt("End of demonstration.", 20, 10);
  WriteAt("Do it again?", 20, 12);
  uint8_t again = 0;
  AskYesNo(again, 34, 12);
  // Yes goes back to screen 1 with the record as it stands. No turns 5 into 6, the one value that
  // ends the loop in DataEntryDemo.
  ScreenNo = (again != 0) ? 1 : static_cast<int16_t>(ScreenNo + 1);
}

void DataEntryDemo() {
  DemoRecord record;
  ScreenNo = 1;
  // Done once, before the loop, so a repeat of the demonstration starts with the earlier entries.
  ClearDemoRecord(record);
  do {
    switch (ScreenNo) {
      case 1:
        StringsScreen(record);
        break;
      case 2:
        IntegersScreen(record);
        break;
      case 3:
        RealsScreen(record);
        break;
      case 4:
        BooleansScreen(record);
        break;
      default:
        EndOfDemoScreen();
        break;
    }
    // Both limits are applied before the loop test. Going back from screen 1 gives 0 and shows
    // screen 1 again; a value above 6 becomes 5, so the closing question is still asked.
    if (ScreenNo < 1) ScreenNo = 1;
    if (ScreenNo > kPastEndScreen) ScreenNo = kEndScreen;   // EscapeMark included
  } while (ScreenNo <= kEndScreen);
  FieldNo = 1;
}
