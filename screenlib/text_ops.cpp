/*
 * Each text operation cuts its input to 80 characters and builds a new string, so the caller's
 * text stays unchanged.
 */
#include "screenlib/text_ops.h"

#include <algorithm>

namespace quarnelbrook {

namespace {

std::string_view Cut(std::string_view text) {
  return text.substr(0, kMaxTextOpLength);
}

// Counts beyond the longest text give the longest text.
size_t ClampCount(int16_t n) {
  // Clamped while still signed: -1 becomes 0 here, but cast first it would be a huge size_t.
  return static_cast<size_t>(std::clamp<int>(n, 0, static_cast<int>(kMaxTextOpLength)));
}

}   // namespace

std::string RepeatChar(char ch, int16_t n) {
  return std::string(ClampCount(n), ch);
}

std::string PadRight(std::string_view text, char ch, int16_t n) {
  std::string result(Cut(text));
  const size_t length = ClampCount(n);
  // The test keeps the unsigned subtraction from wrapping when 5 characters meet an n of 3.
  if (result.size() < length) result.append(length - result.size(), ch);
  return result;
}

std::string RemoveChar(std::string_view text, char ch) {
  std::string result;
  for (char c : Cut(text)) {
    if (c != ch) result.push_back(c);
  }
  return result;
}

std::string TrimLeading(std::string_view text, char ch) {
  const std::string_view cut = Cut(text);
  const size_t first = cut.find_first_not_of(ch);
  // npos means the text is empty or all ch, as "000" is for '0'.
  return first == std::string_view::npos ? std::string() : std::string(cut.substr(first));
}

std::string TrimTrailing(std::string_view text, char ch) {
  const std::string_view cut = Cut(text);
  const size_t last = cut.find_last_not_of(ch);
  // An index plus one is a length: "2.500" without its zeros has last = 2 and keeps 3 characters.
  return last == std::string_view::npos ? std::string() : std::string(cut.substr(0, last + 1));
}

}   // namespace quarnelbrook
