#include "terminal/terminal_description.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
  d.traits.colors = std::max(tigetnum("colors"), 0);
  d.traits.erase_in_color = tigetflag("bce") > 0;
  const char* ech = tigetstr("ech");
  d.traits.erase_runs = ech != nullptr && ech != reinterpret_cast<char*>(-1);
  const char* colorterm = std::getenv("COLORTERM");
  const bool says_direct = colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                                    std::strcmp(colorterm, "24bit") == 0);
  d.traits.direct_color =
      d.traits.colors >= 8 && (says_direct || tigetflag("RGB") > 0 || tigetflag("Tc") > 0);
  for (const NamedKey& key : kTerminfoKeys) {
    const char* sequence = tigetstr(key.capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    if (sequence[0] != '\x1b' || sequence[1] == '\0') continue;
    d.keys.emplace(sequence, key.scan_code);
  }
  return d;
}

}   // namespace quarnelbrook::detail
