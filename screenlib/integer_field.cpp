#include "screenlib/integer_field.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/internal/field_keys.h"
#include "screenlib/line_editor.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"
#include "screenlib/text_ops.h"

namespace quarnelbrook {

namespace {

constexpr uint8_t kCapacity = 5;                     // characters of an integer field text
constexpr std::string_view kHighestText = "32767";   // the highest five-character text

bool StartsWithMinus(const std::string& text) {
  return !text.empty() && text[0] == '-';
}

// The value as the field starts: no blanks, and 0 as the empty text.
std::string FieldTextOf(int16_t value, uint8_t width) {
  return TrimLeading(RemoveChar(IntToText(value, width), ' '), '0');
}

void TypeMinus(std::string& text, uint8_t& cursor, uint8_t width) {
  const bool allowed = !StartsWithMinus(text) && text.size() < width && cursor == 0;
  if (allowed) {
    InsertAtCursor(text, cursor, '-', width);
  } else {
    Click();
  }
}

void TypeDigit(std::string& text, uint8_t& cursor, KeyCommand digit, uint8_t width, uint8_t x,
               uint8_t y) {
  const bool full = text.size() >= width;
  const bool before_minus = cursor == 0 && StartsWithMinus(text);
  if (full || before_minus) {
    Click();
    return;
  }
  const std::string before = text;
  const uint8_t cursor_before = cursor;
  InsertAtCursor(text, cursor, static_cast<char>(digit), width);
  if (text.size() == kCapacity && std::string_view(text) > kHighestText) {
    // Past 32767: take the digit back and show the field as it was.
    text = before;
    cursor = cursor_before;
    GotoXY(static_cast<uint8_t>(x + cursor), y);
    WriteText(std::string_view(text).substr(cursor));
    WriteText("_");
    Click();
  }
}

int16_t ValueOf(const std::string& text, uint8_t width, uint8_t x, uint8_t y) {
  if (text.empty() || text == "-") return 0;
  const Conversion<int32_t> number = TextToInt(text);
  if (number.error_position != 0) {
    ReportConversionError(static_cast<uint8_t>(x + width), y, number.error_position);
  }
  return static_cast<int16_t>(number.value);   // the low 16 bits
}

}   // namespace

void EditInteger(int16_t& value, uint8_t width, uint8_t x, uint8_t y) {
  const uint8_t cells = std::min(FieldCellsOnScreen(width, x, y), kCapacity);
  std::string text = FieldTextOf(value, cells);
  // A value the field cannot hold is not shown cut: the field starts empty.
  // The caller showed that value in more cells than the field has; the
  // cells behind the field are blanked too, so that no digit of it is left
  // to read as part of the field's number.
  const bool fits = text.size() <= cells;
  const uint8_t shown =
      fits || cells == 0 ? cells : FieldCellsOnScreen(static_cast<uint8_t>(text.size()), x, y);
  if (!fits) text.clear();
  WriteAt(PadRight(PadRight(text, '_', cells), ' ', shown), x, y);
  if (!fits) Beep();

  auto cursor = static_cast<uint8_t>(text.size());
  detail::RunLineFieldKeys(text, cursor, cells, x, y, [&](KeyCommand key) {
    if (key == '-') {
      TypeMinus(text, cursor, cells);
    } else if (DigitKeys.Contains(key)) {
      TypeDigit(text, cursor, key, cells, x, y);
    } else {
      return detail::FieldKey::kNotTyped;
    }
    return detail::FieldKey::kTyped;
  });

  value = ValueOf(text, cells, x, y);
  if (cells > 0) WriteIntAt(value, cells, x, y);
}

}   // namespace quarnelbrook
