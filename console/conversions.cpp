// Number <-> text conversions of the console. Built on std::to_chars for
// integers, {fmt} and fast_float for real numbers and our own digit
// handling, so no locale can change them and every build gives the same text.
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quarnelbrook {

namespace {

constexpr int kSignificantDigits = 11;
constexpr int kMaxDecimals = 11;

std::string Finish(std::string text, uint8_t width, uint8_t capacity) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal digits of |value| and the power of ten of the first of them,
// rounded half away from zero to kSignificantDigits digits.
struct DecimalDigits {
  std::string digits;   // no leading zero unless the value is 0
  int exponent;         // the first digit stands for 10^exponent
};

// The shortest decimal digits that read back as `magnitude`, from {fmt}'s
// shortest form ("123.45", "1.5e-07", "1e+16").
DecimalDigits ShortestDigits(double magnitude) {
  char buffer[64];
  const char* end = fmt::format_to_n(buffer, sizeof buffer, "{}", magnitude).out;
  DecimalDigits out{std::string(), -1};
  bool point_seen = false;
  const char* c = buffer;
  for (; c != end && *c != 'e'; ++c) {
    if (*c == '.') {
      point_seen = true;
    } else {
      out.digits.push_back(*c);
      if (!point_seen) ++out.exponent;   // one more integer digit
    }
  }
  if (c != end) {   // "e+16", "e-07"
    int shift = 0;
    std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, shift);
    out.exponent += shift;
  }
  const size_t first = out.digits.find_first_not_of('0');   // "0.001": the zeros only place it
  out.exponent -= static_cast<int>(first);
  out.digits.erase(0, first);
  return out;
}

DecimalDigits SignificantDigits(double magnitude) {
  if (magnitude == 0) return {"0", 0};
  DecimalDigits out = ShortestDigits(magnitude);
  if (out.digits.size() > kSignificantDigits) {
    const bool round_up = out.digits[kSignificantDigits] >= '5';
    out.digits.resize(kSignificantDigits);
    if (round_up) {
      int i = kSignificantDigits - 1;
      while (i >= 0 && out.digits[static_cast<size_t>(i)] == '9') {
        out.digits[static_cast<size_t>(i)] = '0';
        --i;
      }
      if (i >= 0) {
        ++out.digits[static_cast<size_t>(i)];
      } else {
        out.digits.insert(out.digits.begin(), '1');   // 9.99..9 became 10.0..0
        out.digits.pop_back();
        ++out.exponent;
      }
    }
  }
  return out;
}

}   // namespace

std::string IntToText(int32_t value, uint8_t width, uint8_t capacity) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Finish(std::string(buffer, result.ptr), width, capacity);
}

std::string RealToText(double value, uint8_t width, uint8_t decimals, uint8_t capacity) {
  if (std::isnan(value)) return Finish("NAN", width, capacity);
  if (std::isinf(value)) return Finish(value < 0 ? "-INF" : "INF", width, capacity);

  const int places = decimals > kMaxDecimals ? kMaxDecimals : decimals;
  const DecimalDigits d = SignificantDigits(std::fabs(value));
  const int high = d.exponent > 0 ? d.exponent : 0;   // power of the first integer digit
  auto digit_at = [&](int power) {                    // the digit standing for 10^power
    const int index = d.exponent - power;
    return index >= 0 && index < static_cast<int>(d.digits.size())
               ? d.digits[static_cast<size_t>(index)] - '0'
               : 0;
  };

  // Digits from 10^high down to 10^-places, then rounded half away from zero
  // on the next one.
  std::string shown;
  for (int power = high; power >= -places; --power) {
    shown.push_back(static_cast<char>('0' + digit_at(power)));
  }
  if (digit_at(-places - 1) >= 5) {
    int i = static_cast<int>(shown.size()) - 1;
    while (i >= 0 && shown[static_cast<size_t>(i)] == '9') shown[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++shown[static_cast<size_t>(i)];
    } else {
      shown.insert(shown.begin(), '1');
    }
  }

  const size_t integer_length = shown.size() - static_cast<size_t>(places);
  std::string integer = shown.substr(0, integer_length);
  const size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  const std::string fraction = shown.substr(integer_length);

  // Every negative value has its sign, one that rounds to zero too; zero
  // itself has none, even the -0.0 that arithmetic can give.
  const bool negative = value < 0;
  std::string text = negative ? "-" : "";
  text += integer;
  if (places > 0) text += "." + fraction;
  return Finish(std::move(text), width, capacity);
}

Conversion<int32_t> TextToInt(std::string_view text) {
  text = text.substr(0, kMaxTextLength);
  const size_t n = text.size();
  auto fail = [](size_t index) { return Conversion<int32_t>{0, static_cast<uint16_t>(index + 1)}; };
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n || !IsDigit(text[i])) return fail(i);
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (; i < n && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return fail(i);
  }
  if (i < n) return fail(i);
  return {static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}

Conversion<double> TextToReal(std::string_view text) {
  text = text.substr(0, kMaxTextLength);
  const size_t n = text.size();
  auto fail = [](size_t index) {
    return Conversion<double>{0.0, static_cast<uint16_t>(index + 1)};
  };
  auto digits = [&](size_t& i) {   // one or more digits, or the failing index
    if (i == n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) ++i;
    return true;
  };

  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  std::string number;   // the number as fast_float reads it: no "+" signs
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number.push_back('-');
    ++i;
  }
  const size_t mantissa_start = i;
  if (!digits(i)) return fail(i);
  if (i < n && text[i] == '.') {
    ++i;
    if (!digits(i)) return fail(i);
  }
  number.append(text.substr(mantissa_start, i - mantissa_start));
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    number.push_back('e');
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') number.push_back('-');
      ++i;
    }
    if (i == n || !IsDigit(text[i])) return fail(i);
    int exponent = 0;
    for (; i < n && IsDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent >= 64) return fail(i);
      number.push_back(text[i]);
    }
  }
  if (i < n) return fail(i);

  double value = 0;
  fast_float::from_chars(number.data(), number.data() + number.size(), value);
  // Only a number too large is an error, and it is reported at its last
  // character; one too small to hold reads as zero.
  if (std::isinf(value)) return fail(n - 1);
  return {value, 0};
}

}   // namespace quarnelbrook
