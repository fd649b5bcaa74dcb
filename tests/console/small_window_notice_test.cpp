// The notice in place of a screen too large for the window: one line where
// it fits, a word a line where it does not, and never past the window.
#include "console/small_window_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnelbrook::detail {
namespace {

TEST(SmallWindowNoticeTest, FitsTheWindowItIsShownIn) {
  using Lines = std::vector<std::string>;
  const Lines kWords = {"Please", "enlarge", "the", "window", "to", "80x25."};
  struct Case {
    int columns, rows;
    Lines lines;
  };
  const Case kCases[] = {
      {79, 24, {"Please enlarge the window to 80x25."}},
      {35, 1, {"Please enlarge the window to 80x25."}},   // the sentence just fits
      {34, 24, kWords},
      {7, 6, kWords},
      {7, 3, {"Please", "enlarge", "the"}},   // as many words as there are rows
      {3, 2, {"Ple", "enl"}},                 // each cut to the width
      {0, 5, {"", "", "", "", ""}},
      {20, 0, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(SmallWindowNotice(25, c.columns, c.rows), c.lines) << c.columns << "x" << c.rows;
  }
  EXPECT_EQ(SmallWindowNotice(24, 60, 20), Lines{"Please enlarge the window to 80x24."});
}

}   // namespace
}   // namespace quarnelbrook::detail
