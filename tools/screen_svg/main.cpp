// screen_svg: draws a PC text-screen memory image (4000 bytes: character and
// attribute of each cell, row by row) as an SVG picture.
//
//   screen_svg [--cursor COLUMN,ROW] [--border COLOR] [IMAGE [PICTURE]]
//
// IMAGE defaults to standard input and PICTURE to standard output. The cursor
// is drawn at 1,1 and the border is black unless the options say otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/screen_svg/screen_svg.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

int Usage() {
  std::cerr << "usage: screen_svg [--cursor COLUMN,ROW] [--border COLOR] [IMAGE [PICTURE]]\n";
  return 2;
}

// A whole number in lo..hi, or -1.
int ParseNumber(const std::string& text, int lo, int hi) {
  if (text.empty() || text.size() > 3) return -1;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
  }
  const int value = std::stoi(text);
  return value >= lo && value <= hi ? value : -1;
}

}   // namespace

int main(int argc, char** argv) {
  ScreenModel screen;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cursor" && i + 1 < argc) {
      const std::string value = argv[++i];
      const size_t comma = value.find(',');
      if (comma == std::string::npos) return Usage();
      const int column = ParseNumber(value.substr(0, comma), 1, kScreenColumns);
      const int row = ParseNumber(value.substr(comma + 1), 1, kScreenRows);
      if (column < 0 || row < 0) return Usage();
      screen.cursor_x = static_cast<uint8_t>(column);
      screen.cursor_y = static_cast<uint8_t>(row);
    } else if (arg == "--border" && i + 1 < argc) {
      const int color = ParseNumber(argv[++i], 0, 15);
      if (color < 0) return Usage();
      screen.border_color = static_cast<uint8_t>(color);
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() > 2) return Usage();

  std::string image;
  if (files.empty() || files[0] == "-") {
    image.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
      std::cerr << "screen_svg: cannot read " << files[0] << "\n";
      return 1;
    }
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (!LoadVideoMemory(image, screen)) {
    std::cerr << "screen_svg: the image holds " << image.size() << " bytes, not "
              << kVideoMemorySize << "\n";
    return 1;
  }

  const std::string svg = ScreenToSvg(screen);
  if (files.size() < 2 || files[1] == "-") {
    std::cout << svg;
    return std::cout.flush() ? 0 : 1;
  }
  std::ofstream out(files[1], std::ios::binary);
  out << svg;
  out.close();
  if (!out) {
    std::cerr << "screen_svg: cannot write " << files[1] << "\n";
    return 1;
  }
  return 0;
}
