// Number conversions: exact texts, rounding, error positions, and the same
// results under a locale whose decimal separator is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "console/console.h"

using namespace quarnelbrook;

namespace {

struct IntCase {
  int32_t value;
  uint8_t width;
  const char* text;
};
constexpr IntCase kIntCases[] = {
    {0, 0, "0"},
    {-100, 2, "-100"},   // never cut
    {-5, 4, "  -5"},
    {32767, 5, "32767"},
    {std::numeric_limits<int32_t>::min(), 0, "-2147483648"},
    {std::numeric_limits<int32_t>::max(), 12, "  2147483647"},
};

struct RealCase {
  double value;
  uint8_t width, decimals;
  const char* text;
};
constexpr RealCase kRealCases[] = {
    {0.0005, 0, 3, "0.001"},   // half away from zero
    {-0.0005, 0, 3, "-0.001"},
    {12345678901234.0, 0, 0, "12345678901000"},   // digits after the 11th are 0
    {1.5, 0, 12, "1.50000000000"},                // 12 decimals count as 11
    {0, 0, 3, "0.000"},
    {0, 5, 0, "    0"},
    {0.25, 0, 2, "0.25"},
    {2.5, 0, 0, "3"},
    {-2.5, 0, 0, "-3"},
    {0.4, 0, 0, "0"},
    {0.125, 0, 2, "0.13"},
    {1.005, 0, 2, "1.01"},   // decimal, not binary, rounding
    {99.995, 0, 2, "100.00"},
    {-0.0001, 0, 2, "-0.00"},   // rounds to zero, and is negative all the same
    {-0.4, 3, 0, " -0"},
    {-5.6e-17, 0, 3, "-0.000"},
    {-0.0, 0, 3, "0.000"},   // zero has no sign, -0.0 neither
    {-2.5, 8, 3, "  -2.500"},
    {123456.7, 10, 1, "  123456.7"},
    {999999.9999996, 0, 6, "1000000.000000"},   // the 11-digit rounding carries
    {1e20, 0, 0, "100000000000000000000"},
    {123.456, 0, 0, "123"},
    {0.000123456789012345, 0, 11, "0.00012345679"},
};

struct ParseCase {
  const char* text;
  double value;
  uint16_t error_position;
};
constexpr ParseCase kIntParseCases[] = {
    {"", 0, 1},
    {"  ", 0, 3},   // ends too soon: length + 1
    {"12", 12, 0},
    {"  -12", -12, 0},
    {"+7", 7, 0},
    {"007", 7, 0},
    {"-", 0, 2},
    {" - 1", 0, 3},
    {"12a", 0, 3},
    {"1 ", 0, 2},   // trailing blanks do not fit
    {"a", 0, 1},
    {"1.5", 0, 2},
    {"2147483647", 2147483647, 0},
    {"-2147483648", -2147483648.0, 0},
    {"2147483648", 0, 10},   // the digit that leaves 32 bits
    {"-2147483649", 0, 11},
    {"99999999999999999999", 0, 10},
};

constexpr ParseCase kRealParseCases[] = {
    {"", 0, 1},
    {"1E", 0, 3},
    {"1.", 0, 3},
    {".5", 0, 1},
    {"  -2.5e3", -2500, 0},
    {"+1.5E+2", 150, 0},
    {"1.5e-2", 0.015, 0},
    {"7", 7, 0},
    {"-", 0, 2},
    {"1e+", 0, 4},
    {"1e63", 1e63, 0},
    {"1e-63", 1e-63, 0},
    {"1e64", 0, 4},   // the exponent digit that reaches 64
    {"1e400", 0, 5},
    {"1,5", 0, 2},   // a comma is never a decimal point
    {"1.5 ", 0, 4},
    {"12x", 0, 3},
    {"1.2.3", 0, 4},
    {"e5", 0, 1},
};

void CheckConversionTable() {
  for (const IntCase& c : kIntCases) {
    EXPECT_EQ(IntToText(c.value, c.width), c.text) << c.value;
  }
  for (const RealCase& c : kRealCases) {
    EXPECT_EQ(RealToText(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << int(c.width) << " decimals " << int(c.decimals);
  }
  for (const ParseCase& c : kIntParseCases) {
    const Conversion<int32_t> result = TextToInt(c.text);
    EXPECT_EQ(result.value, static_cast<int32_t>(c.value)) << '"' << c.text << '"';
    EXPECT_EQ(result.error_position, c.error_position) << '"' << c.text << '"';
  }
  for (const ParseCase& c : kRealParseCases) {
    const Conversion<double> result = TextToReal(c.text);
    EXPECT_DOUBLE_EQ(result.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(result.error_position, c.error_position) << '"' << c.text << '"';
  }
}

TEST(ConversionsTest, TableInTheCLocale) {
  CheckConversionTable();
}

TEST(ConversionsTest, TableUnderACommaDecimalLocale) {
  const char* found = nullptr;
  // The POSIX names, then the Windows C library's.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                           "German_Germany.1252"}) {
    // A C library may take the name and still keep the point.
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    GTEST_SKIP()
        << "no comma-decimal locale on this machine (scripts/setup.sh test makes de_DE.UTF-8)";
  }
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << found;
  CheckConversionTable();
  std::setlocale(LC_ALL, "C");
}

TEST(ConversionsTest, LongTextsAndHugeNumbersStayBounded) {
  EXPECT_EQ(IntToText(7, 255), std::string(254, ' ') + "7");
  EXPECT_EQ(IntToText(12345, 0, 3), "123");   // a short receiving text keeps the first characters

  const std::string huge = RealToText(1e300, 0, 11);   // 301 integer digits and 11 decimals
  EXPECT_EQ(huge.size(), 255u);
  EXPECT_EQ(huge.substr(0, 12), "100000000000");
  EXPECT_EQ(RealToText(-1.7976931348623157e308, 255, 11).size(), 255u);
  EXPECT_EQ(RealToText(2.5, 255, 0, 10), std::string(10, ' '));
  EXPECT_EQ(RealToText(std::numeric_limits<double>::infinity(), 5, 2), "  INF");
  EXPECT_EQ(RealToText(-std::numeric_limits<double>::infinity(), 0, 2), "-INF");
  EXPECT_EQ(RealToText(std::nan(""), 0, 2), "NAN");
  EXPECT_EQ(RealToText(5e-324, 0, 11), "0.00000000000");

  const std::string nines(255, '9');
  EXPECT_EQ(TextToInt(nines).error_position, 10);
  EXPECT_EQ(TextToReal(nines).error_position, 0);   // 1e255 fits a double
  const std::string too_large = std::string(250, '9') + "e63";
  EXPECT_EQ(TextToReal(too_large).value, 0);
  EXPECT_EQ(TextToReal(too_large).error_position, too_large.size());
  const std::string tiny = "0." + std::string(248, '0') + "1e-63";   // a tiny number is no error
  EXPECT_EQ(TextToReal(tiny).error_position, 0);
  EXPECT_DOUBLE_EQ(TextToReal(tiny).value, 1e-312);
  EXPECT_EQ(TextToInt(std::string(300, '0') + "x").error_position, 0);   // read as 255 zeros
  const std::string blanks(255, ' ');
  EXPECT_EQ(TextToInt(blanks).error_position, 256);
  EXPECT_EQ(TextToReal(blanks).error_position, 256);
}

}   // namespace
