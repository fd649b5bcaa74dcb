// The PC code page: every glyph both ways, and the control codes shown as glyphs.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarnelbrook::detail;

namespace {

TEST(CodePage437Test, EveryCodeAbove127RoundTripsAndControlsShowAsGlyphs) {
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(PcOfUnicode(UnicodeOfPc(static_cast<uint8_t>(code))), code) << code;
  }
  for (int code = 0; code < 32; ++code) {
    EXPECT_GE(UnicodeOfPc(static_cast<uint8_t>(code)), code == 0 ? 0x20u : 0xA0u) << code;
  }
  EXPECT_EQ(UnicodeOfPc(27), U'\u2190');
  EXPECT_EQ(UnicodeOfPc(127), U'\u2302');
  EXPECT_EQ(UnicodeOfPc(0x9B), U'\u00A2');   // a C1 CSI byte on some terminals
  std::string utf8;
  AppendUtf8(UnicodeOfPc(0xC9), utf8);
  EXPECT_EQ(utf8, "\xe2\x95\x94");
}

}   // namespace
