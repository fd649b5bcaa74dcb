// EditYesNo on arbitrary key streams. Input: the starting value, column,
// row, field number, then the keys.
#include <string>

#include "fields/field_fuzz.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

std::string ShownFor(uint8_t value) {
  return value == Unanswered ? "___" : value != 0 ? "YES" : "NO ";
}

bool IsForward(uint8_t command) {
  return command == cmdEnter || command == cmdDown || command == cmdPageDown;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  uint8_t value = in.Byte();
  const uint8_t x = static_cast<uint8_t>(1 + in.Byte() % 78);   // the three cells on one row
  const uint8_t y = ReadFieldRow(in);
  const int16_t field = ReadFieldNumber(in);

  RecordingBackend backend;
  StartField(backend, in);

  // Nothing is echoed while it waits: the field shows the value it started
  // with, and the cursor stands on its first cell.
  uint8_t value_before = value;
  backend.on_wait = [&] {
    FUZZ_CHECK(CellsAt(x, y, 3) == ShownFor(value_before), "field shows " + CellsAt(x, y, 3));
    FUZZ_CHECK(Screen().cursor_x == x && Screen().cursor_y == y, "cursor off the field");
  };
  RunField(
      backend, field, true,
      [&] {
        value_before = value;
        EditYesNo(value, x, y);
      },
      [&](const ScreenModel& before, uint8_t command) {
        uint8_t expected = value_before;
        if (command == 'Y' || command == 'y') expected = 1;
        if (command == 'N' || command == 'n') expected = 0;
        FUZZ_CHECK(value == expected,
                   "value " + std::to_string(value) + " after key " + std::to_string(command));
        FUZZ_CHECK(!(value_before == Unanswered && IsForward(command)),
                   "an unanswered field was left forward");
        FUZZ_CHECK(CellsAt(x, y, 3) == ShownFor(value), "field shows " + CellsAt(x, y, 3));
        CheckOnlyFieldWritten(before, y, x, x + 2);
      });
  UseBackend(nullptr);
  return 0;
}
