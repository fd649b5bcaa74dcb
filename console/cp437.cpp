#include "console/cp437.h"

namespace quarnelbrook::detail {

namespace {

// Codes 0-31 and 127-255; 32-126 are ASCII.
constexpr char16_t kLow[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

// An entry's position is its meaning: index = code - 128, so 0xC4 is entry 68, U+2500. One entry
// dropped would shift all later ones and leave a zero at the end, with no compile error.
constexpr char16_t kHigh[128] = {
    // 0x80
    u'\u00C7',
    u'\u00FC',
    u'\u00E9',
    u'\u00E2',
    u'\u00E4',
    u'\u00E0',
    u'\u00E5',
    u'\u00E7',
    u'\u00EA',
    u'\u00EB',
    u'\u00E8',
    u'\u00EF',
    u'\u00EE',
    u'\u00EC',
    u'\u00C4',
    u'\u00C5',
    // 0x90
    u'\u00C9',
    u'\u00E6',
    u'\u00C6',
    u'\u00F4',
    u'\u00F6',
    u'\u00F2',
    u'\u00FB',
    u'\u00F9',
    u'\u00FF',
    u'\u00D6',
    u'\u00DC',
    u'\u00A2',
    u'\u00A3',
    u'\u00A5',
    u'\u20A7',
    u'\u0192',
    // 0xA0
    u'\u00E1',
    u'\u00ED',
    u'\u00F3',
    u'\u00FA',
    u'\u00F1',
    u'\u00D1',
    u'\u00AA',
    u'\u00BA',
    u'\u00BF',
    u'\u2310',
    u'\u00AC',
    u'\u00BD',
    u'\u00BC',
    u'\u00A1',
    u'\u00AB',
    u'\u00BB',
    // 0xB0
    u'\u2591',
    u'\u2592',
    u'\u2593',
    u'\u2502',
    u'\u2524',
    u'\u2561',
    u'\u2562',
    u'\u2556',
    u'\u2555',
    u'\u2563',
    u'\u2551',
    u'\u2557',
    u'\u255D',
    u'\u255C',
    u'\u255B',
    u'\u2510',
    // 0xC0
    u'\u2514',
    u'\u2534',
    u'\u252C',
    u'\u251C',
    u'\u2500',
    u'\u253C',
    u'\u255E',
    u'\u255F',
    u'\u255A',
    u'\u2554',
    u'\u2569',
    u'\u2566',
    u'\u2560',
    u'\u2550',
    u'\u256C',
    u'\u2567',
    // 0xD0
    u'\u2568',
    u'\u2564',
    u'\u2565',
    u'\u2559',
    u'\u2558',
    u'\u2552',
    u'\u2553',
    u'\u256B',
    u'\u256A',
    u'\u2518',
    u'\u250C',
    u'\u2588',
    u'\u2584',
    u'\u258C',
    u'\u2590',
    u'\u2580',
    // 0xE0
    u'\u03B1',
    u'\u00DF',
    u'\u0393',
    u'\u03C0',
    u'\u03A3',
    u'\u03C3',
    u'\u00B5',
    u'\u03C4',
    u'\u03A6',
    u'\u0398',
    u'\u03A9',
    u'\u03B4',
    u'\u221E',
    u'\u03C6',
    u'\u03B5',
    u'\u2229',
    // 0xF0
    u'\u2261',
    u'\u00B1',
    u'\u2265',
    u'\u2264',
    u'\u2320',
    u'\u2321',
    u'\u00F7',
    u'\u2248',
    u'\u00B0',
    u'\u2219',
    u'\u00B7',
    u'\u221A',
    u'\u207F',
    u'\u00B2',
    u'\u25A0',
    u'\u00A0',
};

// Characters people type that look the same as a PC glyph.
struct Alias {
  char16_t ch;
  uint8_t code;
};
// These work one way only: U+03B2 gives 0xE1, but 0xE1 gives back U+00DF from kHigh.
constexpr Alias kAliases[] = {
    {u'\u03B2', 0xE1},   // Greek beta for the sharp s
    {u'\u03BC', 0xE6},   // Greek mu for the micro sign
    {u'\u2126', 0xEA},   // ohm sign
    {u'\u2208', 0xEE},   // element of
    {u'\u03A0', 0xE3},   // capital pi
};

}   // namespace

char32_t UnicodeOfPc(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  if (code == 127) return U'\u2302';
  return kHigh[code - 128];
}

// Returns 0 for no match, which cannot be mistaken for a code because every match is 128 or above.
// ASCII gives 0 too, and so do the glyphs of codes 1-31 and 127, since kLow is not searched.
uint8_t PcOfUnicode(char32_t ch) {
  if (ch < 128) return 0;
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == ch) return static_cast<uint8_t>(128 + i);
  }
  // Tried after kHigh, so an exact glyph wins over a look-alike.
  for (const Alias& alias : kAliases) {
    if (alias.ch == ch) return alias.code;
  }
  return 0;
}

void AppendUtf8(char32_t ch, std::string& out) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // For U+2551 the three bytes are E2 95 91: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// The order of the tests matters: 0xBA, 0xC4 and 0xCD lie inside the range 0xB4-0xDA and must be
// picked out before it turns them into '+'.
char AsciiOfPc(uint8_t code) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  // Both codes are blank in the tables: a space and a no-break space.
  if (code == 0 || code == 255) return ' ';
  if (code == 0xB3 || code == 0xBA) return '|';
  if (code == 0xC4 || code == 0xCD) return '-';
  if ((code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF)) return '#';
  if (code >= 0xB4 && code <= 0xDA) return '+';
  if (code == 24 || code == 30) return '^';
  if (code == 25 || code == 31) return 'v';
  if (code == 26 || code == 16) return '>';
  if (code == 27 || code == 17) return '<';
  // Accented and Greek letters, among others, end here.
  return '?';
}

}   // namespace quarnelbrook::detail
