#include "terminal/terminal_description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/pc_keys.h"

namespace quarnelbrook::detail {

namespace {

// Extended keys as the terminal's description spells them; the "5" names
// are the key with Ctrl.
struct NamedKey {
  const char* capability;
  PcKey key;
  bool ctrl = false;
};
constexpr NamedKey kTerminfoKeys[] = {
    {"kf1", kF1},           {"kf2", kF2},           {"kf3", kF3},           {"kf4", kF4},
    {"kf5", kF5},           {"kf6", kF6},           {"kf7", kF7},           {"kf8", kF8},
    {"kf9", kF9},           {"kf10", kF10},         {"kf11", kF11},         {"kf12", kF12},
    {"khome", kHome},       {"kcuu1", kUp},         {"kpp", kPgUp},         {"kcub1", kLeft},
    {"kcuf1", kRight},      {"kend", kEnd},         {"kcud1", kDown},       {"knp", kPgDn},
    {"kich1", kIns},        {"kdch1", kDel},        {"kLFT5", kLeft, true}, {"kRIT5", kRight, true},
    {"kUP5", kUp, true},    {"kDN5", kDown, true},  {"kHOM5", kHome, true}, {"kEND5", kEnd, true},
    {"kPRV5", kPgUp, true}, {"kNXT5", kPgDn, true},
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
  d.mouse = Has("kmous");
  d.traits.colors = std::max(tigetnum("colors"), 0);
  d.traits.erase_in_color = tigetflag("bce") > 0;
  d.traits.erase_runs = Has("ech");
  const char* term = std::getenv("TERM");
  d.traits.color3_is_brown = term != nullptr && std::strncmp(term, "linux", 5) == 0;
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
    d.keys.emplace(sequence, ScanCodeOf(key.key, false, key.ctrl, false));
  }
  // Nothing reads the description again: its memory goes to what the
  // session allocates next.
  del_curterm(cur_term);
  return d;
}

}   // namespace quarnelbrook::detail
