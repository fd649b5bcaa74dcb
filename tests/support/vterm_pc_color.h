// A colour as a terminal emulator (libvterm) holds it, read back as the PC
// colour it shows: for the tests that check what the renderer's bytes draw,
// independently of the renderer's own tables.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <cstdlib>

namespace vterm_pc {

inline constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};   // ANSI 1 red is PC 4, ...

inline constexpr uint8_t kPcPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// An entry of the 256-colour palette counts as the PC colour it is drawn
// near: within this of it in each of red, green and blue, where the PC's
// own levels lie 85 apart.
inline constexpr int kIndexedTolerance = 16;

// Entries 16-255 as xterm, st and the other 256-colour terminals draw them
// (libvterm's own cube has other steps): a 6x6x6 cube, then 24 greys.
inline VTermColor IndexedColorShown(int index) {
  constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  VTermColor color{};
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    vterm_color_rgb(&color, grey, grey, grey);
  } else {
    const int cube = index - 16;
    vterm_color_rgb(&color, kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6],
                    kCubeLevels[cube % 6]);
  }
  return color;
}

// -1 for the terminal's default colour, -2 for one outside the PC's sixteen.
inline int PcColorOf(VTermColor color, bool is_text) {
  if (is_text ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  int tolerance = 0;
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    const int index = color.indexed.idx;
    if (index <= 15) return kPcOfAnsi[index & 7] + (index & 8);
    color = IndexedColorShown(index);
    tolerance = kIndexedTolerance;
  }
  for (int pc = 0; pc < 16; ++pc) {
    if (std::abs(color.rgb.red - kPcPalette[pc][0]) <= tolerance &&
        std::abs(color.rgb.green - kPcPalette[pc][1]) <= tolerance &&
        std::abs(color.rgb.blue - kPcPalette[pc][2]) <= tolerance) {
      return pc;
    }
  }
  return -2;
}

}   // namespace vterm_pc
