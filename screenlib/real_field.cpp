#include "screenlib/real_field.h"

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

constexpr uint8_t kCapacity = 21;   // characters of a real field text

// The shape of a field's limits: integer room R = width - decimals, of which
// the point takes one cell.
struct Limits {
  int room;       // R, 1..21 for a field with cells
  int decimals;   // d, 0..R-1
};

// Where the text stands against the limits, recomputed before every key.
struct Bookkeeping {
  int point;      // P: 1-based position of the point, 0 without one
  int head;       // H: P with a point, else the length
  int fraction;   // F: characters behind the point
};

Bookkeeping Measure(const std::string& text) {
  const size_t at = text.find('.');
  const int length = static_cast<int>(text.size());   // 0..255
  if (at == std::string::npos) return {0, length, 0};
  const int point = static_cast<int>(at) + 1;
  return {point, point, length - point};
}

bool StartsWithMinus(const std::string& text) {
  return !text.empty() && text[0] == '-';
}

// Room for one more character in the integer part.
bool IntegerHasRoom(const Bookkeeping& b, const Limits& limits) {
  return b.point == 0 ? b.head < limits.room - 1 : b.head < limits.room;
}

// Digits, at most one point and a minus sign only first; anything else (a
// value shown as "NAN" or "INF") counts as breaking the limits.
bool IsNumberText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = DigitKeys.Contains(static_cast<KeyCommand>(c));
    if (!digit && c != '.' && !(c == '-' && i == 0)) return false;
  }
  return std::count(text.begin(), text.end(), '.') <= 1;
}

bool BreaksLimits(const std::string& text, const Bookkeeping& b, const Limits& limits) {
  if (text.empty()) return false;   // nothing left to clear
  const bool head_too_long = b.point == 0 ? b.head > limits.room - 1 : b.head > limits.room;
  return head_too_long || b.fraction > limits.decimals || !IsNumberText(text);
}

// The value as the field starts: no blanks, no leading zero, no trailing
// zeros behind the point and no bare point.
std::string FieldTextOf(double value, uint8_t width, const Limits& limits) {
  std::string text = RealToText(value, width, static_cast<uint8_t>(limits.decimals));
  text = TrimLeading(RemoveChar(text.substr(0, kCapacity), ' '), '0');
  if (text.find('.') != std::string::npos) text = TrimTrailing(TrimTrailing(text, '0'), '.');
  return text;
}

void TypeMinus(std::string& text, uint8_t& cursor, const Bookkeeping& b, const Limits& limits,
               uint8_t width) {
  if (!StartsWithMinus(text) && cursor == 0 && IntegerHasRoom(b, limits)) {
    InsertAtCursor(text, cursor, '-', width);
  } else {
    Click();
  }
}

// A point that may not go in is ignored without a sound.
void TypePoint(std::string& text, uint8_t& cursor, const Bookkeeping& b, const Limits& limits,
               uint8_t width) {
  const bool behind_ok = static_cast<int>(text.size()) - cursor <= limits.decimals;
  const bool before_minus = cursor == 0 && StartsWithMinus(text);
  // Only a field of no cells lacks the cell in front of R for the point.
  const bool head_ok = cursor < limits.room;
  if (b.point == 0 && behind_ok && !before_minus && head_ok) {
    InsertAtCursor(text, cursor, '.', width);
  }
}

void TypeDigit(std::string& text, uint8_t& cursor, KeyCommand digit, const Bookkeeping& b,
               const Limits& limits, uint8_t width) {
  const bool in_integer_part = b.point == 0 || cursor < b.point;
  const bool room = in_integer_part ? IntegerHasRoom(b, limits) : b.fraction < limits.decimals;
  const bool before_minus = cursor == 0 && StartsWithMinus(text);
  if (room && !before_minus) {
    InsertAtCursor(text, cursor, static_cast<char>(digit), width);
  } else {
    Click();
  }
}

// Completes a text the typing rules allow into a number TextToReal reads.
double ValueOf(std::string text, uint8_t width, uint8_t x, uint8_t y) {
  if (text.empty() || text == "." || text == "-" || text == "-.") return 0;
  if (text[0] == '.') {
    text.insert(0, 1, '0');
  } else if (text.size() >= 2 && text[0] == '-' && text[1] == '.') {
    text.insert(1, 1, '0');
  } else if (text.back() == '.') {
    text.pop_back();
  }
  const Conversion<double> number = TextToReal(text);
  if (number.error_position != 0) {
    ReportConversionError(static_cast<uint8_t>(x + width), y, number.error_position);
  }
  return number.value;
}

}   // namespace

void EditReal(double& value, uint8_t width, uint8_t decimals, uint8_t x, uint8_t y) {
  const uint8_t cells = std::min(FieldCellsOnScreen(width, x, y), kCapacity);
  const int kept_decimals = decimals < cells ? decimals : 0;
  const Limits limits{cells - kept_decimals, kept_decimals};   // room 0..21
  std::string text = FieldTextOf(value, cells, limits);
  const auto shown = static_cast<uint8_t>(std::min<size_t>(text.size(), cells));
  WriteAt(PadRight(std::string_view(text).substr(0, shown), '_', cells), x, y);

  uint8_t cursor = shown;
  Bookkeeping b{};
  const auto check_limits = [&] {
    b = Measure(text);
    if (BreaksLimits(text, b, limits)) {
      EditCommand(text, cursor, cmdClear, cells, x, y);
      GotoXY(x, y);
      Beep();
      b = Measure(text);
    }
  };
  const auto type_key = [&](KeyCommand key) {
    if (key == '-') {
      TypeMinus(text, cursor, b, limits, cells);
    } else if (key == '.') {
      TypePoint(text, cursor, b, limits, cells);
    } else if (DigitKeys.Contains(key)) {
      TypeDigit(text, cursor, key, b, limits, cells);
    } else {
      return detail::FieldKey::kNotTyped;
    }
    return detail::FieldKey::kTyped;
  };
  detail::RunLineFieldKeys(text, cursor, cells, x, y, type_key, check_limits);

  value = ValueOf(text, cells, x, y);
  if (cells > 0) WriteRealAt(value, cells, static_cast<uint8_t>(limits.decimals), x, y);
}

}   // namespace quarnelbrook
