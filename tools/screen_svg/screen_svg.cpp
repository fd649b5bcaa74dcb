/*
 * Turns a screen model into SVG text, and converts the model's cells to and from the raw byte
 * image. ScreenToSvg builds one string in painter's order: border, backgrounds, texts, cursor. The
 * helpers append to that string and share no other state; the only shared data is a constant
 * colour table. Columns and rows count from 1 throughout, while the byte image is walked as a flat
 * sequence of cells.
 */
#include "tools/screen_svg/screen_svg.h"

#include <array>

#include "console/cp437.h"
#include "console/pc_palette.h"

namespace quarnelbrook::detail {

namespace {

// The PC colours as "#rrggbb", made once from the palette.
using HexColor = std::array<char, 7>;

// Each channel is split into its high and low four bits, one hex digit apiece: 170 is 10 * 16 + 10
// and gives "aa". The seven characters fill the array, so no terminating zero follows them.
constexpr std::array<HexColor, 16> MakeHexPalette() {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<HexColor, 16> hex{};
  for (size_t i = 0; i < hex.size(); ++i) {
    const Rgb& c = kPcPalette[i];
    hex[i] = {'#',
              kDigits[c.red >> 4],
              kDigits[c.red & 15],
              kDigits[c.green >> 4],
              kDigits[c.green & 15],
              kDigits[c.blue >> 4],
              kDigits[c.blue & 15]};
  }
  return hex;
}

constexpr std::array<HexColor, 16> kHexPalette = MakeHexPalette();

constexpr int kBaseline = 15;    // from the top of a cell
constexpr int kCursorTop = 17;   // the underline cursor fills the cell's last rows
constexpr int kCursorHeight = 2;
constexpr std::string_view kFont = "'DejaVu Sans Mono','Liberation Mono','Courier New',monospace";

// Column 1 starts at the margin, x = 20, and column 80 at 20 + 79 * 10 = 810.
int CellLeft(int column) {
  return kSvgMargin + (column - 1) * kSvgCellWidth;
}
int CellTop(int row) {
  return kSvgMargin + (row - 1) * kSvgCellHeight;
}

// Blanks show nothing but their background. Keeping them out of the texts also matters because SVG
// collapses spaces by default, which would put the list of x values out of step with the glyphs.
bool IsBlankGlyph(char32_t ch) {
  return ch == U' ' || ch == U'\u00A0';
}

// Appends a glyph as XML character data.
void AppendEscaped(char32_t ch, std::string& out) {
  switch (ch) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      AppendUtf8(ch, out);
  }
}

// Neighbouring cells of one background share a rectangle, so a row of a single colour gives one
// that is 800 wide. Runs never cross rows.
void AppendBackgrounds(const ScreenModel& screen, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const uint8_t background = BackgroundOf(screen.At(column, row).attribute);
      int end = column + 1;   // one past the run of this background
      while (end <= kScreenColumns && BackgroundOf(screen.At(end, row).attribute) == background) {
        ++end;
      }
      out += "<rect x=\"" + std::to_string(CellLeft(column)) + "\" y=\"" +
             std::to_string(CellTop(row)) + "\" width=\"" +
             std::to_string((end - column) * kSvgCellWidth) + "\" height=\"" +
             std::to_string(kSvgCellHeight) + "\" fill=\"" + std::string(PcColorHex(background)) +
             "\"/>\n";
      column = end;
    }
  }
}

// One <text> for each run of non-blank glyphs of the same colour and
// blinking. Every glyph gets the x of its own cell, so the columns stay
// true whatever the width of the viewer's font.
void AppendTexts(const ScreenModel& screen, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const Cell& first = screen.At(column, row);
      if (IsBlankGlyph(UnicodeOfPc(first.ch))) {
        ++column;
        continue;
      }
      // The background bits are masked out, so a text runs on across a change of background: 0x1F
      // and 0x2F both look like 0x0F.
      const uint8_t look = first.attribute & 0x8F;   // text colour and blink
      std::string xs;
      std::string glyphs;
      // Starts again at the first cell, which passes both tests, so every run takes at least one
      // glyph and the outer loop moves on.
      while (column <= kScreenColumns) {
        const Cell& cell = screen.At(column, row);
        const char32_t glyph = UnicodeOfPc(cell.ch);
        if (IsBlankGlyph(glyph) || (cell.attribute & 0x8F) != look) break;
        // One number for each glyph: columns 1 to 3 give "20 30 40". An escaped glyph is still one
        // character to the XML reader and takes one x.
        if (!xs.empty()) xs += ' ';
        xs += std::to_string(CellLeft(column));
        AppendEscaped(glyph, glyphs);
        ++column;
      }
      out += "<text x=\"" + xs + "\" y=\"" + std::to_string(CellTop(row) + kBaseline) +
             "\" fill=\"" + std::string(PcColorHex(TextColorOf(look))) + "\">" + glyphs;
      if (BlinkOf(look)) {
        out +=
            "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"1s\" calcMode=\"discrete\" "
            "repeatCount=\"indefinite\"/>";
      }
      out += "</text>\n";
    }
  }
}

void AppendCursor(const ScreenModel& screen, std::string& out) {
  const int column = screen.cursor_x;
  const int row = screen.cursor_y;
  // A cursor off the screen is not drawn, and At is not asked for a cell that does not exist.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  const uint8_t color = TextColorOf(screen.At(column, row).attribute);
  out += "<rect class=\"cursor\" x=\"" + std::to_string(CellLeft(column)) + "\" y=\"" +
         std::to_string(CellTop(row) + kCursorTop) + "\" width=\"" + std::to_string(kSvgCellWidth) +
         "\" height=\"" + std::to_string(kCursorHeight) + "\" fill=\"" +
         std::string(PcColorHex(color)) + "\"/>\n";
}

}   // namespace

// Only the low four bits count, so 16 gives colour 0. The view points into the constant table and
// stays valid, but must be used with its length.
std::string_view PcColorHex(uint8_t color) {
  const HexColor& hex = kHexPalette[color & 15];
  return {hex.data(), hex.size()};
}

std::string ScreenToSvg(const ScreenModel& screen) {
  const std::string width = std::to_string(kSvgWidth);
  const std::string height = std::to_string(kSvgHeight);
  std::string out;
  out.reserve(64 * 1024);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + std::string(kFont) +
         "\" font-size=\"16\">\n";
  out += "<rect class=\"border\" width=\"" + width + "\" height=\"" + height + "\" fill=\"" +
         std::string(PcColorHex(screen.border_color)) + "\"/>\n";
  // Later elements cover earlier ones: the backgrounds must precede the glyphs, and the cursor
  // comes last to lie over both.
  AppendBackgrounds(screen, out);
  AppendTexts(screen, out);
  AppendCursor(screen, out);
  out += "</svg>\n";
  return out;
}

bool LoadVideoMemory(std::string_view image, ScreenModel& screen) {
  if (image.size() != kVideoMemorySize) return false;
  for (size_t i = 0; i < screen.cells.size(); ++i) {
    // The casts keep codes above 127 intact where char is signed: -37 becomes 219.
    screen.cells[i].ch = static_cast<uint8_t>(image[2 * i]);
    screen.cells[i].attribute = static_cast<uint8_t>(image[2 * i + 1]);
  }
  return true;
}

// Writes the byte order that LoadVideoMemory reads; the cursor and border are not part of it.
std::string VideoMemoryOf(const ScreenModel& screen) {
  std::string image;
  image.reserve(kVideoMemorySize);
  for (const Cell& cell : screen.cells) {
    image.push_back(static_cast<char>(cell.ch));
    image.push_back(static_cast<char>(cell.attribute));
  }
  return image;
}

}   // namespace quarnelbrook::detail
