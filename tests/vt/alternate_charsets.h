// Alternate character sets as terminals describe them: switched by
// designating G0 (xterm) or by shifting to G1 after making it ready
// (screen, the Linux console), with glyph tables of their own.
#pragma once

#include "vt/terminal_traits.h"

namespace alternate_charsets {

using quarnelbrook::detail::AlternateCharset;

// A set whose glyphs are the bytes that name them.
inline AlternateCharset Acs(const char* enter, const char* leave, const char* enable,
                            const char* names) {
  AlternateCharset acs{enter, leave, enable, {}};
  for (const char* name = names; *name != '\0'; ++name) {
    acs.glyphs[static_cast<size_t>(*name)] = *name;
  }
  return acs;
}

inline const AlternateCharset kXtermAcs = Acs("\x1b(0", "\x1b(B", "", "`afgijklmnopqrstuvwxyz{|}~");
inline const AlternateCharset kShiftedAcs = Acs("\x0e", "\x0f", "\x1b(B\x1b)0", "0ahjklmnqtuvwx");
inline const AlternateCharset kDoubleAcs = Acs("\x0e", "\x0f", "", "ABCDEFGHIRYjklmnqtuvwx");
inline const AlternateCharset kNoLinesAcs = Acs("\x1b(0", "\x1b(B", "", "`a");

}   // namespace alternate_charsets
