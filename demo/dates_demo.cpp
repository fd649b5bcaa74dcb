#include "demo/dates_demo.h"

#include <string>

#include "console/console.h"
#include "datelib/datelib.h"
#include "demo/main_menu.h"
#include "demo/screen_text.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

namespace {

constexpr ScreenText kDatesScreen[] = {
    {16, 1, "Enter two dates, press ESC to quit."},
    {32, 3, "DATE 1               DATE 2"},
    {32, 4, "------               ------"},
    {26, 6, "==>                  ==>"},
    {17, 10, "Julian date:"},
    {20, 12, "Next day:"},
    {16, 14, "Previous day:"},
    {19, 16, "Leap year?"},
    {16, 18, "============================================="},
};

// Where one date and the values derived from it go.
struct DateColumns {
  uint8_t field;       // the date field, next and previous day
  uint8_t long_date;   // the long form, row 8
  uint8_t value;       // the year and day of the year, the leap year
};
constexpr DateColumns kDateColumns[] = {{30, 16, 32}, {51, 47, 53}};

constexpr uint8_t kFieldRow = 6, kLongDateRow = 8, kJulianRow = 10, kNextDayRow = 12,
                  kPreviousDayRow = 14, kLeapYearRow = 16;
constexpr uint8_t kComparisonColumn = 16, kOrderRow = 20, kCountRow = 21;
// The count sentence of the widest spans runs past column 80 onto this row,
// which holds nothing else.
constexpr uint8_t kCountWrapRow = 22;
constexpr int16_t kFirstHandledYear = 1563;
constexpr int16_t kPauseStep = 3;
constexpr size_t kDaysTextLength = 7;

constexpr std::string_view BlankText = "          ";   // one result value
// The day after 12/31/9999 lies in the year 10000, whose year is shown whole
// rather than cut to a wrong one: the next day takes one cell more.
constexpr uint8_t kNextDayWidth = 11;
constexpr std::string_view kWipe20 = "                    ";
constexpr std::string_view kWipe10 = "          ";

// The two dates of the running screen.
DateRec date1 = NullDate, date2 = NullDate;

// The short form, with a year past 9999 whole.
std::string NextDayText(const DateRec& date) {
  std::string text = DateText(date);
  if (date.Year > 9999) text = text.substr(0, 6) + IntToText(date.Year);
  return PadRight(text, ' ', kNextDayWidth);
}

void ShowDerivedValues(const DateRec& date, const DateColumns& at) {
  GotoXY(at.long_date, kLongDateRow);
  WriteText(LongDateText(date), LongDateLength);
  JulianDate julian{};
  DateToJulian(date, julian);
  WriteAt(JulianText(julian), at.value, kJulianRow);
  DateRec work_date = date;
  NextDay(work_date);
  WriteAt(NextDayText(work_date), at.field, kNextDayRow);
  work_date = date;
  PreviousDay(work_date);
  ShowDateAt(work_date, at.field, kPreviousDayRow);
  WriteYesNoAt(IsLeapYear(date.Year) ? 1 : 0, at.value, kLeapYearRow);
}

void BlankDerivedValues(const DateColumns& at) {
  GotoXY(at.long_date, kLongDateRow);
  WriteText("", LongDateLength);
  for (uint8_t row = kJulianRow; row <= kLeapYearRow; ++row) WriteAt(BlankText, at.field, row);
  WriteAt(RepeatChar(' ', kNextDayWidth), at.field, kNextDayRow);
}

// Edits date n (1 or 2). A year the calendar rules cannot reach is refused
// and the same field is edited again, whatever key left it.
void EditDateStep(DateRec& date, int16_t n) {
  const DateColumns& at = kDateColumns[n - 1];
  EditDate(date, at.field, kFieldRow);
  if (date.Year >= 1 && date.Year < kFirstHandledYear) {
    ShowError("CAN'T HANDLE YEAR LESS THAN 1563");
    date = NullDate;
    ShowDateAt(date, at.field, kFieldRow);
    FieldNo = n;
  }
  if (SameDate(date, NullDate)) {
    BlankDerivedValues(at);
  } else {
    ShowDerivedValues(date, at);
  }
  ShowDateComparison();
}

}   // namespace

void SetMenuDate() {
  DateRec today = NullDate;
  Today(today);
  MenuDateText = DateText(today).substr(0, 10);
}

void ShowDateComparison() {
  ClearLine(1, kCountWrapRow);
  if (SameDate(date1, NullDate) || SameDate(date2, NullDate)) {
    ClearLine(kComparisonColumn, kOrderRow);
    ClearLine(kComparisonColumn, kCountRow);
    return;
  }
  if (SameDate(date1, date2)) {
    WriteAt("The dates are equal", kComparisonColumn, kOrderRow);
    WriteText(kWipe20);
    ClearLine(kComparisonColumn, kCountRow);
    return;
  }
  const bool first_is_later = CompareDates(date1, date2) == 1;
  ShowDateAt(date1, kComparisonColumn, kOrderRow);
  WriteText(first_is_later ? " is later than " : " is earlier than ");
  WriteText(DateText(date2));
  WriteText(kWipe20);

  const DateRec earlier_date = first_is_later ? date2 : date1;
  const DateRec later_date = first_is_later ? date1 : date2;
  std::string days = RemoveChar(RealToText(DaysBetween(earlier_date, later_date), 7, 0), ' ');
  if (days.size() > kDaysTextLength) days.resize(kDaysTextLength);
  WriteAt("There are ", kComparisonColumn, kCountRow);
  WriteText(days);
  WriteText(" days (about ");
  WriteInt(MonthsBetween(earlier_date, later_date));
  WriteText(" months) between the two dates.");
  WriteText(kWipe10);
}

void DatesDemo() {
  ClearScreen();
  WriteScreenTexts(kDatesScreen);
  date1 = NullDate;
  date2 = NullDate;
  FieldNo = 1;
  int16_t last_step = 1;
  do {
    last_step = FieldNo;
    switch (FieldNo) {
      case 1:
        EditDateStep(date1, 1);
        break;
      case 2:
        EditDateStep(date2, 2);
        break;
      default:
        PauseOrBack();
        break;
    }
    if (FieldNo < 1) {
      FieldNo = 1;
    } else if (FieldNo > kPauseStep && FieldNo < EscapeMark) {
      FieldNo = (last_step == kPauseStep) ? 1 : kPauseStep;   // past the pause: start over
    }
  } while (FieldNo != EscapeMark);
  FieldNo = 1;
}
