// Pictures of the screen model: an SVG image of the 80x25 text screen in the
// 16 colours of the PC, with the border around it and the cursor shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_model.h"

// The tools' own names, beside the screen model they picture.
namespace quarnelbrook::detail {

// Picture geometry, in SVG pixels: every cell is the same box, and the
// border colour fills a margin around the 80x25 cells.
inline constexpr int kSvgCellWidth = 10;
inline constexpr int kSvgCellHeight = 20;
inline constexpr int kSvgMargin = 20;
inline constexpr int kSvgWidth = 2 * kSvgMargin + kScreenColumns * kSvgCellWidth;   // 840
inline constexpr int kSvgHeight = 2 * kSvgMargin + kScreenRows * kSvgCellHeight;    // 540

// The colour of PC colour number `color` (0-15) as "#rrggbb".
std::string_view PcColorHex(uint8_t color);

// The whole screen as an SVG document: each cell's background, its character
// as the Unicode glyph the PC shows for it, blinking text blinking, the
// border colour around the cells and the cursor as an underline in the text
// colour of the cell under it. The same screen always gives the same bytes.
std::string ScreenToSvg(const ScreenModel& screen);

// The size of a PC text-screen memory image: a character byte and an
// attribute byte for each cell, row by row from the top left.
inline constexpr size_t kVideoMemorySize = 2 * kScreenColumns * kScreenRows;   // 4000

// Fills the cells of `screen` from a memory image of kVideoMemorySize bytes;
// the cursor, border and colours are left alone. False, with the screen
// unchanged, when the image has another size.
bool LoadVideoMemory(std::string_view image, ScreenModel& screen);

// The memory image of the cells of `screen`.
std::string VideoMemoryOf(const ScreenModel& screen);

}   // namespace quarnelbrook::detail
