// TextToInt on arbitrary texts against its grammar: leading blanks, an
// optional sign, one or more digits, the value within 32 bits. The grammar
// is read here as "which beginnings can still become a number", so the
// error position is where the first character makes that impossible.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "conversions/grammar.h"
#include "support/fuzz_support.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Whether decimal digits (leading zeros allowed) stay within the limit,
// compared as texts so that no arithmetic can overflow.
bool WithinLimit(std::string_view digits, bool negative) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return true;
  digits.remove_prefix(first);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

Reading Read(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digits_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i < text.size()) return Reading::kNeither;
  if (i == digits_start) return Reading::kBeginning;
  // More digits only make a number that is too large larger.
  if (!WithinLimit(text.substr(digits_start), negative)) return Reading::kNeither;
  return Reading::kNumber;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Conversion<int32_t> got = TextToInt(input);
  const std::string_view text = input.substr(0, kMaxTextLength);

  const uint16_t position = GrammarErrorPosition(text, Read);

  const std::string shown = "text \"" + std::string(text) + "\": ";
  FUZZ_CHECK(got.error_position == position, shown + "error position " +
                                                 std::to_string(got.error_position) +
                                                 ", expected " + std::to_string(position));
  if (position != 0) {
    FUZZ_CHECK(got.value == 0, shown + "a text in error gives 0");
    return 0;
  }
  const long long expected = std::strtoll(std::string(text).c_str(), nullptr, 10);
  FUZZ_CHECK(got.value == expected, shown + "value " + std::to_string(got.value) + ", expected " +
                                        std::to_string(expected));
  // The number written back reads as itself.
  const Conversion<int32_t> again = TextToInt(IntToText(got.value, static_cast<uint8_t>(size)));
  FUZZ_CHECK(again.error_position == 0 && again.value == got.value,
             shown + "IntToText does not read back");
  return 0;
}
