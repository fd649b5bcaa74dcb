// EditDate on arbitrary key streams. Input: column, row, field number, the
// starting date (a year 0-9999 in two bytes, month and day one byte each,
// or no date), then the keys.
#include <string>

#include "datelib/datelib.h"
#include "fields/field_fuzz.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

constexpr int kWidth = 10;   // mm/dd/yyyy

// Our own calendar: the Gregorian leap rule and month lengths.
bool IsValidDate(const DateRec& d) {
  constexpr int kDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > kDays[d.Month]) return false;
  const bool leap = d.Year % 4 == 0 && (d.Year % 100 != 0 || d.Year % 400 == 0);
  return !(d.Month == 2 && d.Day == 29 && !leap);
}

bool IsNullDate(const DateRec& d) {
  return d.Year == 0 && d.Month == 0 && d.Day == 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// While the field waits: slashes at 3 and 6, digits in the first places of
// the eight others and underscores in the rest. Gives the number of
// characters entered (slashes included), or -1 for any other shape.
int EnteredLength(const std::string& cells) {
  if (cells.size() != kWidth || cells[2] != '/' || cells[5] != '/') return -1;
  int digits = 0;
  bool filled = true;
  for (int i = 0; i < kWidth; ++i) {
    if (i == 2 || i == 5) continue;
    const char c = cells[static_cast<size_t>(i)];
    if (IsDigit(c) && filled) {
      ++digits;
    } else if (c == '_') {
      filled = false;
    } else {
      return -1;
    }
  }
  return digits + (digits >= 2 ? 1 : 0) + (digits >= 4 ? 1 : 0);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t x =
      static_cast<uint8_t>(1 + in.Byte() % 70);   // the cell behind the field on the row
  const uint8_t y = static_cast<uint8_t>(1 + in.Byte() % 22);   // rows 23 and 24 are the prompts'
  const int16_t field = ReadFieldNumber(in);
  DateRec date{};
  const auto year = static_cast<uint16_t>(in.Word());
  const uint8_t month = in.Byte(), day = in.Byte();
  if (year % 2 == 1) {   // half the runs start with a date, the rest with none
    date = DateRec{static_cast<int16_t>(year / 2 % 10000), static_cast<int16_t>(month % 100),
                   static_cast<int16_t>(day % 100)};
  }

  RecordingBackend backend;
  StartConsole(backend);
  FillScreenWithPattern();
  ClearLine(1, 23);
  ClearLine(1, 24);
  backend.Type(in.Rest());

  backend.on_wait = [&] {
    if (Screen().cursor_y == 24) {   // at the pause of an error message
      const std::string message = Screen().RowText(23);
      FUZZ_CHECK(message.find("INVALID MONTH") != std::string::npos ||
                     message.find("INVALID DAY") != std::string::npos,
                 "a pause with no message: \"" + message + "\"");
      return;
    }
    const std::string cells = CellsAt(x, y, kWidth);
    const int entered = EnteredLength(cells);
    FUZZ_CHECK(entered >= 0, "field shows \"" + cells + "\"");
    FUZZ_CHECK(
        Screen().cursor_y == y && Screen().cursor_x == x + entered,
        "cursor at column " + std::to_string(Screen().cursor_x) + " behind \"" + cells + "\"");
  };
  RunField(
      backend, field, false, [&] { EditDate(date, x, y); },
      [&](const ScreenModel& before, uint8_t) {
        FUZZ_CHECK(IsNullDate(date) || (IsValidDate(date) && date.Year >= 100 && date.Year <= 9999),
                   "date " + std::to_string(date.Year) + "-" + std::to_string(date.Month) + "-" +
                       std::to_string(date.Day));
        FUZZ_CHECK(CellsAt(x, y, kWidth) == DateText(date),
                   "field shows \"" + CellsAt(x, y, kWidth) + "\"");
        // Rows 23 and 24, blank as on every screen, are blank again
        // after a message.
        CheckOnlyFieldWritten(before, y, x, x + kWidth - 1);
      });
  UseBackend(nullptr);
  return 0;
}
