#include "datelib/date_field.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen_model.h"
#include "datelib/calendar.h"
#include "datelib/date_text.h"
#include "datelib/internal/calendar_internal.h"
#include "screenlib/commands.h"
#include "screenlib/internal/field_keys.h"
#include "screenlib/line_editor.h"
#include "screenlib/navigation.h"
#include "screenlib/prompts.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"

namespace quarnelbrook {

namespace {

constexpr char kFill = '_';
constexpr char kBackspace = 8;
constexpr std::string_view kMask = "__/__/____";   // mm/dd/yyyy
constexpr size_t kFieldLength = kMask.size();

enum DateError : int16_t { kDateValid = 0, kInvalidMonth = 1, kInvalidDay = 2 };

constexpr std::string_view kErrorMessage[] = {"", "INVALID MONTH", "INVALID DAY"};

// The state of one call of EditDate.
struct DateField {
  DateRec& date;
  uint8_t column, row;
  std::string buffer;   // the characters entered, a beginning of "mm/dd/yyyy"
  int16_t this_field;
  int16_t error;
};

// A full field whose last cell is column 80 has no cell behind it: the
// cursor waits on that last character, as in the line editor, and not on
// the next row, where the write of column 80 took it.
bool WaitsOnLastCell(const DateField& f) {
  return f.buffer.size() == kFieldLength && f.column + kFieldLength - 1 == detail::kScreenColumns;
}

void ShowEmptyField(DateField& f) {
  f.buffer.clear();
  WriteAt(kMask, f.column, f.row);
  GotoXY(f.column, f.row);
}

void EnterDigit(DateField& f, char digit) {
  const size_t length = f.buffer.size();
  if (length >= kFieldLength) {
    Click();
    return;
  }
  f.buffer.push_back(digit);
  WriteChar(digit);
  if (length == 1 || length == 4) {   // the second digit of the month or the day
    f.buffer.push_back('/');
    WriteChar('/');
  }
}

// Backspace and Left: the last digit goes, and with it the slash behind it;
// the slash itself stays on the screen.
void EraseDigit(DateField& f) {
  const size_t length = f.buffer.size();
  if (length == 0) {
    Click();
    return;
  }
  if (WaitsOnLastCell(f)) {   // on the last digit itself, which the fill replaces
    WriteChar(kFill);
    f.buffer.pop_back();
    GotoXY(detail::kScreenColumns, f.row);
    return;
  }
  const bool behind_slash = length == 3 || length == 6;
  if (behind_slash) WriteChar(kBackspace);
  WriteChar(kBackspace);
  WriteChar(kFill);
  WriteChar(kBackspace);
  f.buffer.resize(length - (behind_slash ? 2 : 1));
}

void EditBuffer(DateField& f, KeyCommand command) {
  switch (command) {
    case cmdClear:
      ShowEmptyField(f);
      break;
    case cmdBackspace:
    case cmdLeft:
      EraseDigit(f);
      break;
    default:   // Home, Right, End and Del have nothing to do in a mask
      break;
  }
}

// The part of the buffer from `first` (0-based), at most `length` long, as
// far as the buffer reaches.
std::string_view BufferPart(std::string_view buffer, size_t first, size_t length) {
  if (first >= buffer.size()) return {};
  return buffer.substr(first, length);
}

void ParseDateBuffer(DateField& f) {
  std::replace(f.buffer.begin(), f.buffer.end(), ' ', '0');
  struct Part {
    size_t first, length;
    int16_t DateRec::*field;
  };
  constexpr Part kParts[] = {
      {0, 2, &DateRec::Month},
      {3, 2, &DateRec::Day},
      {6, 4, &DateRec::Year},
  };
  for (const Part& part : kParts) {
    const std::string_view text = BufferPart(f.buffer, part.first, part.length);
    int32_t value = 0;
    if (!text.empty()) {
      const Conversion<int32_t> read = TextToInt(text);
      if (read.error_position != 0) ReportConversionError(WhereX(), WhereY(), read.error_position);
      value = read.value;
    }
    f.date.*part.field = static_cast<int16_t>(value);   // the low 16 bits
  }
  // Two-digit years: 0..79 are this century's, 80..99 the last one's.
  if (!SameDate(f.date, NullDate)) {
    if (f.date.Year < 80) {
      f.date.Year = static_cast<int16_t>(f.date.Year + 2000);
    } else if (f.date.Year < 100) {
      f.date.Year = static_cast<int16_t>(f.date.Year + 1900);
    }
  }
}

int16_t ValidateDate(DateRec d) {
  if (SameDate(d, NullDate)) return kDateValid;
  if (d.Month < 1 || d.Month > 12) return kInvalidMonth;
  if (d.Day < 1 || d.Day > detail::DaysInMonth(d.Year, d.Month)) return kInvalidDay;
  return kDateValid;
}

void EndField(DateField& f, KeyCommand command) {
  ParseDateBuffer(f);
  f.error = ValidateDate(f.date);
  MoveField(command);
  if (f.error != kDateValid && FieldNo != EscapeMark && FieldNo > f.this_field) {
    const uint8_t saved_column = WhereX();
    const uint8_t saved_row = WhereY();
    ShowError(kErrorMessage[f.error]);
    FieldNo = f.this_field;
    GotoXY(saved_column, saved_row);
  }
}

}   // namespace

void EditDate(DateRec& date, uint8_t column, uint8_t row) {
  DateField f{date, column, row, "", FieldNo, kDateValid};
  if (SameDate(date, NullDate)) {
    ShowEmptyField(f);
  } else {
    f.buffer = DateText(date);
    std::replace(f.buffer.begin(), f.buffer.end(), ' ', '0');   // 5 January 2001 shows 01/05/2001
    WriteAt(f.buffer, column, row);
  }

  const detail::FieldClicks clicks(column, row, 10);
  // The cursor stays where the last key left it, but for column 80.
  detail::RunFieldKeys(
      [&] {
        if (WaitsOnLastCell(f)) GotoXY(detail::kScreenColumns, row);
      },
      [&](KeyCommand command) {
        if (!DigitKeys.Contains(command)) return detail::FieldKey::kNotTyped;
        EnterDigit(f, static_cast<char>(command));
        return detail::FieldKey::kTyped;
      },
      [&](KeyCommand command) { EditBuffer(f, command); },
      [&](KeyCommand command) {
        EndField(f, command);
        return FieldNo != f.this_field;
      });

  if (f.error != kDateValid) date = NullDate;
  ShowDateAt(date, column, row);
}

}   // namespace quarnelbrook
