// EditInteger on arbitrary key streams. Input: width, column, row, field
// number, the starting value (two bytes), then the keys.
#include <algorithm>
#include <string>

#include "fields/field_fuzz.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// The values typing can give in a field of `cells` cells.
struct Range {
  int low, high;
};
Range ReachableRange(int cells) {
  constexpr Range kRanges[] = {{0, 0}, {0, 9}, {-9, 99}, {-99, 999}, {-999, 9999}, {-9999, 32767}};
  return kRanges[cells];
}

bool IsPartialNumber(const std::string& cells) {
  // An optional minus sign and digits, then only underscores.
  size_t i = 0;
  if (i < cells.size() && cells[i] == '-') ++i;
  while (i < cells.size() && cells[i] >= '0' && cells[i] <= '9') ++i;
  while (i < cells.size() && cells[i] == '_') ++i;
  return i == cells.size();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t width = in.Byte() % 8;
  const uint8_t x = static_cast<uint8_t>(1 + in.Byte() % 80);
  const uint8_t y = ReadFieldRow(in);
  const int16_t field = ReadFieldNumber(in);
  int16_t value = in.Word();

  RecordingBackend backend;
  StartField(backend, in);

  const int cells = std::min({int{width}, 5, 81 - x});
  // A starting value longer than the field is blanked whole, as the caller
  // may have shown it: the cells behind the field up to its length too.
  const std::string start_text =
      cells > 0 ? RemoveChar(IntToText(value, static_cast<uint8_t>(cells)), ' ') : "";
  const int blanked = static_cast<int>(start_text.size()) > cells
                          ? std::min(static_cast<int>(start_text.size()), 81 - x) - cells
                          : 0;
  // While it waits, the field shows a partial number and the cursor in it.
  backend.on_wait = [&] {
    FUZZ_CHECK(IsPartialNumber(CellsAt(x, y, cells)),
               "field shows \"" + CellsAt(x, y, cells) + "\"");
    FUZZ_CHECK(Screen().cursor_y == y && Screen().cursor_x >= x &&
                   Screen().cursor_x <= std::min(x + cells, 80),
               "cursor outside the field while it waits");
  };
  RunField(
      backend, field, false, [&] { EditInteger(value, width, x, y); },
      [&](const ScreenModel& before, uint8_t) {
        const Range range = ReachableRange(cells);
        FUZZ_CHECK(value >= range.low && value <= range.high,
                   "value " + std::to_string(value) + " in " + std::to_string(cells) + " cells");
        const std::string shown = cells > 0 ? IntToText(value, static_cast<uint8_t>(cells)) : "";
        FUZZ_CHECK(CellsAt(x, y, cells) == shown,
                   "field shows \"" + CellsAt(x, y, cells) + "\" for " + std::to_string(value));
        FUZZ_CHECK(CellsAt(x + cells, y, blanked) == std::string(static_cast<size_t>(blanked), ' '),
                   "digits left behind the field");
        CheckOnlyFieldWritten(before, y, x, x + cells + blanked - 1);
      });
  UseBackend(nullptr);
  return 0;
}
