// What the terminal in use can do and which key sequences it sends, from its
// terminfo description and the environment.
#pragma once

#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"

namespace quarnelbrook::detail {

struct TerminalDescription {
  TerminalTraits traits;
  KeySequences keys;
};

// Reads the description of the terminal on standard output. `utf8` is
// whether the locale's characters are UTF-8.
TerminalDescription DescribeTerminal(bool utf8);

}   // namespace quarnelbrook::detail
