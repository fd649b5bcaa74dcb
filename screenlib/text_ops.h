// Small operations on texts of at most 80 characters. A longer argument is
// first cut to its first 80 characters, and no result is longer than 80.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnelbrook {

// The longest text these operations take or give.
inline constexpr size_t kMaxTextOpLength = 80;

// n copies of ch; a count of 0 or below gives the empty text, one above 80
// gives 80 copies.
std::string RepeatChar(char ch, int16_t n);

// The text followed by copies of ch up to n characters (n above 80 counts as
// 80). A text of n or more characters comes back as it is, never shortened.
std::string PadRight(std::string_view text, char ch, int16_t n);

// The text with every ch taken out, the others in their order.
std::string RemoveChar(std::string_view text, char ch);

// The text without the run of ch at its start.
std::string TrimLeading(std::string_view text, char ch);

// The text without the run of ch at its end.
std::string TrimTrailing(std::string_view text, char ch);

}   // namespace quarnelbrook
