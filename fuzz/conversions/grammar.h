// The conversion targets read a text against its grammar as "which
// beginnings can still become a number"; the error position is where the
// first character makes that impossible.
#pragma once

#include <cstdint>
#include <string_view>

enum class Reading { kNumber, kBeginning, kNeither };

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The error position `read` gives the text: the first character at which no
// number can follow any more, the length + 1 for a text that is only the
// beginning of one, and 0 for a number.
template <typename Read>
uint16_t GrammarErrorPosition(std::string_view text, Read read) {
  for (size_t k = 1; k <= text.size(); ++k) {
    if (read(text.substr(0, k)) == Reading::kNeither) return static_cast<uint16_t>(k);
  }
  return read(text) == Reading::kBeginning ? static_cast<uint16_t>(text.size() + 1) : 0;
}
