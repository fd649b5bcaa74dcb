// EditText on arbitrary key streams. Input: maxLength, column, row, field
// number, the starting text's length and characters, then the keys.
#include <algorithm>
#include <string>

#include "fields/field_fuzz.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// An empty text passes. Bytes of 128 and up fail whether char is signed or not: as negatives they
// miss the lower bound, otherwise the upper.
bool AllPrintable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t max_length = in.Byte() % 90;
  const uint8_t x = static_cast<uint8_t>(1 + in.Byte() % 80);
  const uint8_t y = ReadFieldRow(in);
  const int16_t field = ReadFieldNumber(in);
  std::string text;
  // The remainder keeps each starting character within 32-126, so AllPrintable can hold even for
  // text nobody edited. Up to 99 characters may exceed the field.
  for (int n = in.Byte() % 100; n > 0; --n) text.push_back(static_cast<char>(32 + in.Byte() % 95));

  RecordingBackend backend;
  StartField(backend, in);

  // The right edge can be the tightest limit: max_length 89 at column 70 leaves min(89, 80, 11) =
  // 11 cells. A max_length of 0 leaves none.
  const int cells = std::min({int{max_length}, 80, 81 - x});
  // While it waits, the field shows the caller's text, underscores behind
  // it, and the cursor in it.
  backend.on_wait = [&] {
    // This must hold before the padding is built: the subtraction below is unsigned, and a longer
    // text would wrap it to a huge count.
    FUZZ_CHECK(text.size() <= static_cast<size_t>(cells), "text longer than the field");
    const std::string expected = text + std::string(cells - text.size(), '_');
    FUZZ_CHECK(CellsAt(x, y, cells) == expected,
               "field shows \"" + CellsAt(x, y, cells) + "\" for \"" + text + "\"");
    FUZZ_CHECK(Screen().cursor_y == y && Screen().cursor_x >= x &&
                   Screen().cursor_x <= std::min(x + static_cast<int>(text.size()), 80),
               "cursor outside the text while it waits");
  };
  RunField(
      backend, field, false, [&] { EditText(text, max_length, x, y); },
      [&](const ScreenModel& before, uint8_t) {
        FUZZ_CHECK(text.size() <= static_cast<size_t>(cells), "text longer than the field");
        FUZZ_CHECK(AllPrintable(text), "text holds a character that cannot be typed");
        const std::string shown = text + std::string(cells - text.size(), ' ');
        FUZZ_CHECK(CellsAt(x, y, cells) == shown,
                   "field shows \"" + CellsAt(x, y, cells) + "\" for \"" + text + "\"");
        // With no cells the range is x to x - 1, which is empty, so the whole screen is compared.
        CheckOnlyFieldWritten(before, y, x, x + cells - 1);
      });
  UseBackend(nullptr);
  return 0;
}
