// Where a click or a tap of a pointer types keys. A pointer never does what
// keys could not: a click becomes the keys with the same effect, and the
// program reads them as keys. The field editors and prompts note their own
// places; a program marks the choices it draws itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnelbrook {

// Makes the `width` cells from column x of row y clickable until the screen
// is cleared: a click there types `keys`, each character one key code (an
// extended key as 0 and its scan code). A later area over an earlier one
// wins. While a prompt waits, only its own answers are clickable.
void MarkClickArea(uint8_t x, uint8_t y, uint8_t width, std::string_view keys);

}   // namespace quarnelbrook
