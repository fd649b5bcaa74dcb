// The PC character set (code page 437) against Unicode, both ways, and the
// UTF-8 form the terminal is sent.
#pragma once

#include <cstdint>
#include <string>

namespace quarnelbrook::detail {

// The Unicode character a PC code shows as. Code 0 shows as a blank.
char32_t UnicodeOfPc(uint8_t code);

// The PC code of 128 or above that shows `ch`, or 0 when there is none.
// Codes below 128 are never returned: typed text must not turn into
// control codes or plain ASCII by way of a look-alike glyph.
uint8_t PcOfUnicode(char32_t ch);

// Appends the UTF-8 form of `ch`.
void AppendUtf8(char32_t ch, std::string& out);

// A printable ASCII stand-in for a PC code, for terminals without UTF-8.
char AsciiOfPc(uint8_t code);

}   // namespace quarnelbrook::detail
