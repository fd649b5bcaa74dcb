/*
 * Tests the small text functions, which need no console and so run without the fixture. Their
 * common rule is that a result never exceeds 80 characters, however long the input or the
 * requested length.
 */
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Ten characters over the limit, to show the cut.
const std::string k90(90, 'a');

// A count of zero or less gives an empty text, and one above 80 counts as 80.
TEST(TextOpsTest, RepeatChar) {
  EXPECT_EQ(RepeatChar('_', 3), "___");
  EXPECT_EQ(RepeatChar('_', 0), "");
  EXPECT_EQ(RepeatChar('_', -5), "");
  EXPECT_EQ(RepeatChar('_', 80), std::string(80, '_'));
  EXPECT_EQ(RepeatChar('_', 81), std::string(80, '_'));
  EXPECT_EQ(RepeatChar('_', 32767), std::string(80, '_'));
}

// The requested length only ever adds characters, so 200 gives two letters and 78 dots. The limit
// still applies to the input: 90 letters come back as 80, not as 10.
TEST(TextOpsTest, PadRight) {
  EXPECT_EQ(PadRight("ab", '.', 5), "ab...");
  EXPECT_EQ(PadRight("abcdef", '.', 3), "abcdef");   // never shortened
  EXPECT_EQ(PadRight("ab", '.', 2), "ab");
  EXPECT_EQ(PadRight("ab", '.', -1), "ab");
  EXPECT_EQ(PadRight("", ' ', 4), "    ");
  EXPECT_EQ(PadRight("ab", '.', 200), "ab" + std::string(78, '.'));
  EXPECT_EQ(PadRight(k90, '.', 10), std::string(80, 'a'));
}

TEST(TextOpsTest, RemoveChar) {
  EXPECT_EQ(RemoveChar("  12 3 ", ' '), "123");
  EXPECT_EQ(RemoveChar("abc", 'x'), "abc");
  EXPECT_EQ(RemoveChar("xxx", 'x'), "");
  EXPECT_EQ(RemoveChar(k90 + "b", 'x'), std::string(80, 'a'));
}

// Each function works on its own end only and stops at the first other character, so the zeros at
// the far end of 0012.500 stay.
TEST(TextOpsTest, TrimLeadingAndTrailing) {
  EXPECT_EQ(TrimLeading("0012.500", '0'), "12.500");
  EXPECT_EQ(TrimTrailing("0012.500", '0'), "0012.5");
  EXPECT_EQ(TrimLeading("0000", '0'), "");
  EXPECT_EQ(TrimTrailing("0000", '0'), "");
  EXPECT_EQ(TrimLeading("", '0'), "");
  EXPECT_EQ(TrimLeading("a0", '0'), "a0");
  EXPECT_EQ(TrimTrailing("0a", '0'), "0a");
  EXPECT_EQ(TrimTrailing(std::string(79, 'a') + "bbb", 'b'), std::string(79, 'a'));   // cut first
}

}   // namespace
