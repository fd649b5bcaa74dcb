// EditReal on arbitrary key streams. Input: width, decimals, column, row,
// field number, the starting value (eight bytes), then the keys.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "fields/field_fuzz.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

struct Shape {
  int cells;      // the field's cells on the screen
  int room;       // R: integer room, the point included
  int decimals;   // d
};

// While the field waits: an optional minus sign first, digits, at most one
// point, the integer part at most R - 1 characters and the fraction at most
// d digits, then only underscores.
bool IsPartialNumber(const std::string& cells, const Shape& shape) {
  const size_t end = cells.find('_');
  const std::string text = cells.substr(0, end);
  if (end != std::string::npos && cells.find_first_not_of('_', end) != std::string::npos) {
    return false;
  }
  const size_t point = text.find('.');
  const std::string integer = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const size_t sign = !integer.empty() && integer[0] == '-' ? 1 : 0;
  const bool digits = integer.find_first_not_of("0123456789", sign) == std::string::npos &&
                      fraction.find_first_not_of("0123456789") == std::string::npos;
  return digits && static_cast<int>(integer.size()) <= shape.room - 1 &&
         static_cast<int>(fraction.size()) <= shape.decimals;
}

// The values typing can give: integer part at most R - 1 characters, the
// minus sign among them. Past 15 digits a double rounds, so R - 1 nines may
// come back as the power of ten itself.
bool InReach(double value, const Shape& shape) {
  if (!std::isfinite(value)) return false;
  if (value >= 0) return value <= std::pow(10.0, shape.room - 1);
  return shape.room >= 2 && -value <= std::pow(10.0, shape.room - 2);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t width = in.Byte() % 24;
  const uint8_t decimals = in.Byte() % 24;
  const uint8_t x = static_cast<uint8_t>(1 + in.Byte() % 80);
  const uint8_t y = ReadFieldRow(in);
  const int16_t field = ReadFieldNumber(in);
  // Any 64 bits, NaNs and infinities among them, lowest byte first.
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t{in.Byte()} << (8 * i);
  double value = std::bit_cast<double>(bits);

  RecordingBackend backend;
  StartField(backend, in);

  Shape shape;
  shape.cells = std::min({int{width}, 21, 81 - x});
  shape.decimals = decimals < shape.cells ? decimals : 0;
  shape.room = shape.cells - shape.decimals;

  backend.on_wait = [&] {
    if (shape.cells == 0) return;
    const std::string shown = CellsAt(x, y, shape.cells);
    FUZZ_CHECK(IsPartialNumber(shown, shape), "field shows \"" + shown + "\"");
    FUZZ_CHECK(Screen().cursor_y == y && Screen().cursor_x >= x &&
                   Screen().cursor_x <= std::min(x + shape.cells, 80),
               "cursor outside the field while it waits");
  };
  RunField(
      backend, field, false, [&] { EditReal(value, width, decimals, x, y); },
      [&](const ScreenModel& before, uint8_t) {
        FUZZ_CHECK(shape.cells == 0 ? value == 0 : InReach(value, shape),
                   "value " + RealToText(value, 0, 11) + " out of reach");
        // The final form is never cut, so it may run one cell past a
        // field whose integer room is all taken by the point.
        const std::string shown = shape.cells > 0
                                      ? RealToText(value, static_cast<uint8_t>(shape.cells),
                                                   static_cast<uint8_t>(shape.decimals))
                                      : "";
        const int last = x + static_cast<int>(shown.size()) - 1;
        if (last > kScreenColumns) return;   // wrapped: out of what callers do
        FUZZ_CHECK(
            CellsAt(x, y, static_cast<int>(shown.size())) == shown,
            "field shows \"" + CellsAt(x, y, static_cast<int>(shown.size())) + "\" for " + shown);
        CheckOnlyFieldWritten(before, y, x, std::max(last, x + shape.cells - 1));
      });
  UseBackend(nullptr);
  return 0;
}
