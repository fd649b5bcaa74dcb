#include "terminal/terminal_description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarnelbrook::detail {

namespace {

// Extended keys as the terminal's description spells them.
struct NamedKey {
  const char* capability;
  uint8_t scan_code;
};
constexpr NamedKey kTerminfoKeys[] = {
    {"kf1", 59},   {"kf2", 60},   {"kf3", 61},    {"kf4", 62},    {"kf5", 63},    {"kf6", 64},
    {"kf7", 65},   {"kf8", 66},   {"kf9", 67},    {"kf10", 68},   {"kf11", 133},  {"kf12", 134},
    {"khome", 71}, {"kcuu1", 72}, {"kpp", 73},    {"kcub1", 75},  {"kcuf1", 77},  {"kend", 79},
    {"kcud1", 80}, {"knp", 81},   {"kich1", 82},  {"kdch1", 83},  {"kLFT5", 115}, {"kRIT5", 116},
    {"kUP5", 141}, {"kDN5", 145}, {"kHOM5", 119}, {"kEND5", 117}, {"kPRV5", 132}, {"kNXT5", 118},
};

// A string capability's value; nullptr where the entry lacks or cancels it.
const char* StringCapability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool Has(const char* capability) {
  const char* value = StringCapability(capability);
  return value != nullptr && value[0] != '\0';
}

// A string capability without its padding ("$<5>"), which only delays; ""
// where the terminal has none.
std::string Capability(const char* name) {
  const char* value = StringCapability(name);
  if (value == nullptr) return {};
  std::string text = value;
  for (size_t start; (start = text.find("$<")) != std::string::npos;) {
    const size_t end = text.find('>', start);
    if (end == std::string::npos) break;
    text.erase(start, end - start + 1);
  }
  return text;
}

// The alternate character set, where the terminal can switch to it. acsc
// pairs a glyph's name with the byte that shows it; a byte the terminal
// would take as a control is no glyph.
AlternateCharset AlternateCharsetOfTerminal() {
  AlternateCharset acs;
  acs.enter = Capability("smacs");
  acs.leave = Capability("rmacs");
  acs.enable = Capability("enacs");
  if (acs.enter.empty() || acs.leave.empty()) return {};
  const std::string pairs = Capability("acsc");
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto name = static_cast<unsigned char>(pairs[i]);
    const auto shown = static_cast<unsigned char>(pairs[i + 1]);
    if (name >= acs.glyphs.size() || shown < 0x20 || shown == 0x7f) continue;
    acs.glyphs[name] = static_cast<char>(shown);
  }
  return acs;
}

}   // namespace

TerminalDescription DescribeTerminal(bool utf8) {
  TerminalDescription d;
  d.traits.utf8 = utf8;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    d.traits.colors = 8;   // unknown terminal: plain ANSI colours and no erasing in colour
    d.traits.erase_in_color = false;
    d.traits.erase_runs = false;
    return d;
  }
  d.full_screen = Has("cup") && Has("clear");
  d.traits.colors = std::max(tigetnum("colors"), 0);
  d.traits.erase_in_color = tigetflag("bce") > 0;
  d.traits.erase_runs = Has("ech");
  const char* colorterm = std::getenv("COLORTERM");
  const bool says_direct = colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                                    std::strcmp(colorterm, "24bit") == 0);
  d.traits.direct_color =
      d.traits.colors >= 8 && (says_direct || tigetflag("RGB") > 0 || tigetflag("Tc") > 0);
  if (!utf8) d.traits.acs = AlternateCharsetOfTerminal();
  for (const NamedKey& key : kTerminfoKeys) {
    const char* sequence = StringCapability(key.capability);
    if (sequence == nullptr) continue;
    if (sequence[0] != '\x1b' || sequence[1] == '\0') continue;
    d.keys.emplace(sequence, key.scan_code);
  }
  return d;
}

}   // namespace quarnelbrook::detail
