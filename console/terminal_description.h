// What the terminal in use can do and which key sequences it sends, from its
// terminfo description and the environment.
#pragma once

#include "console/key_decoder.h"
#include "console/terminal_renderer.h"

struct TerminalDescription {
  TerminalTraits traits;
  KeySequences keys;
};

// Reads the description of the terminal on standard output. `utf8` is
// whether the locale's characters are UTF-8.
TerminalDescription DescribeTerminal(bool utf8);
