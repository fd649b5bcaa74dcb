// TextToReal on arbitrary texts against its grammar: leading blanks, an
// optional sign, digits, optionally a point and digits, optionally "E" or
// "e", an optional sign and digits with an exponent under 64. As for the
// integers, the error position is where the text stops being the beginning
// of any number. A well-formed number too large for a double is reported at
// its last character.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "conversions/grammar.h"
#include "support/fuzz_support.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Reads a run of digits; true when there was at least one.
bool Digits(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

bool ExponentUnder64(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return true;
  digits.remove_prefix(first);
  return digits.size() == 1 || (digits.size() == 2 && digits < "64");
}

Reading Read(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  if (!Digits(text, i)) return i == n ? Reading::kBeginning : Reading::kNeither;
  if (i < n && text[i] == '.') {
    ++i;
    if (!Digits(text, i)) return i == n ? Reading::kBeginning : Reading::kNeither;
  }
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t exponent_start = i;
    if (!Digits(text, i)) return i == n ? Reading::kBeginning : Reading::kNeither;
    if (!ExponentUnder64(text.substr(exponent_start, i - exponent_start))) {
      return Reading::kNeither;
    }
  }
  return i == n ? Reading::kNumber : Reading::kNeither;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Conversion<double> got = TextToReal(input);
  const std::string text(input.substr(0, kMaxTextLength));

  uint16_t position = GrammarErrorPosition(text, Read);
  // The program never sets a locale, so strtod reads a point here.
  const double expected = position == 0 ? std::strtod(text.c_str(), nullptr) : 0.0;
  if (position == 0 && std::isinf(expected)) position = static_cast<uint16_t>(text.size());

  const std::string shown = "text \"" + text + "\": ";
  FUZZ_CHECK(got.error_position == position, shown + "error position " +
                                                 std::to_string(got.error_position) +
                                                 ", expected " + std::to_string(position));
  if (position != 0) {
    FUZZ_CHECK(got.value == 0, shown + "a text in error gives 0");
    return 0;
  }
  // A number below the normal range may come back as 0.
  const bool tiny = std::fabs(expected) < DBL_MIN;
  FUZZ_CHECK(
      got.value == expected || (tiny && got.value == 0),
      shown + "value " + std::to_string(got.value) + ", expected " + std::to_string(expected));
  FUZZ_CHECK(std::signbit(got.value) == std::signbit(expected), shown + "sign of zero");
  return 0;
}
