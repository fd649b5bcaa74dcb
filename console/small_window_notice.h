// What a backend shows in place of the screen while its window is too small
// for it: the sentence on one line, or a word a line where it does not fit;
// each line cut to the window's width, and no more lines than it has rows.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace quarnelbrook::detail {

inline std::vector<std::string> SmallWindowNotice(int rows_needed, int columns, int rows) {
  const std::string size = std::to_string(kScreenColumns) + "x" + std::to_string(rows_needed) + ".";
  std::vector<std::string> lines = {"Please enlarge the window to " + size};
  if (static_cast<int>(lines[0].size()) > columns) {
    lines = {"Please", "enlarge", "the", "window", "to", size};
  }
  lines.resize(std::min(lines.size(), static_cast<size_t>(std::max(rows, 0))));
  for (std::string& line : lines) {
    line.resize(std::min(line.size(), static_cast<size_t>(std::max(columns, 0))));
  }
  return lines;
}

}   // namespace quarnelbrook::detail
