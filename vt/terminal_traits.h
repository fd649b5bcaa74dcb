// What a terminal that speaks the VT escape sequences can do: what the
// renderer needs to know of it. Filled from terminfo on a POSIX terminal;
// another host fills it in code.
#pragma once

#include <array>
#include <string>

namespace quarnelbrook::detail {

// The terminal's alternate character set: the sequences that switch to it
// and back (and the one that makes it ready, where needed), and for each
// character that names a glyph of the VT100 line-drawing set ('q' a line,
// 'l' a corner, 'a' a shade ...) the byte that shows it there, 0 for none.
struct AlternateCharset {
  std::string enter, leave, enable;
  std::array<char, 128> glyphs{};
};

// What the terminal can do, as its description and the environment say.
struct TerminalTraits {
  int colors = 16;              // below 8 monochrome; 8: bold stands in for bright text
  bool direct_color = false;    // 24-bit colour: the PC's own palette
  bool utf8 = true;             // glyphs as UTF-8, else the alternate set and ASCII stand-ins
  bool erase_in_color = true;   // erasing fills with the current background
  bool erase_runs = true;       // has "erase n characters"
  AlternateCharset acs;         // lines and blocks where there is no UTF-8
  // Colour 3 of its 8 or 16 is the PC's brown (the Linux console's VGA
  // palette), not the olive of most terminals.
  bool color3_is_brown = false;
};

}   // namespace quarnelbrook::detail
