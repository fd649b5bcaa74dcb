// What the terminal in use can do and which key sequences it sends, from its
// terminfo description and the environment.
#pragma once

#include "vt/key_decoder.h"
#include "vt/terminal_traits.h"

namespace quarnelbrook::detail {

struct TerminalDescription {
  TerminalTraits traits;
  KeySequences keys;
  // Moves the cursor to any cell and clears the screen: what a full screen
  // needs. A terminal the database does not know is taken to be ANSI.
  bool full_screen = true;
  // Reports the mouse (its description names the key a mouse report
  // starts with): clicks are turned on.
  bool mouse = false;
};

// Reads the description of the terminal on standard output. `utf8` is
// whether the locale's characters are UTF-8.
TerminalDescription DescribeTerminal(bool utf8);

}   // namespace quarnelbrook::detail
