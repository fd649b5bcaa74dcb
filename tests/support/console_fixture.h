// A fixture that runs the console on the virtual backend: a fresh screen,
// scripted keys, a virtual clock and recorded sounds for every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen_model.h"
#include "testing/testing.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

// Extended keys as key-script text: "\0" and the scan code.
namespace keys {
inline constexpr std::string_view kF1{"\0;", 2}, kF2{"\0<", 2}, kF3{"\0=", 2}, kF4{"\0>", 2},
    kF5{"\0?", 2}, kF6{"\0@", 2}, kF7{"\0A", 2}, kF8{"\0B", 2}, kF9{"\0C", 2}, kF10{"\0D", 2},
    kHome{"\0G", 2}, kUp{"\0H", 2}, kPgUp{"\0I", 2}, kLeft{"\0K", 2}, kRight{"\0M", 2},
    kEnd{"\0O", 2}, kDown{"\0P", 2}, kPgDn{"\0Q", 2}, kIns{"\0R", 2}, kDel{"\0S", 2};
}   // namespace keys

// What the running ConsoleTest's virtual backend was last shown: a change
// to the model that was never presented is not in it.
const ScreenModel& Shown();

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends raw key codes to the script (see VirtualBackend::Type).
  void Type(std::string_view keys) { backend_.Type(keys); }

  // What the screen shows (Shown()): the characters of columns
  // `column`..`column + length - 1` of a row, a row, a row without its
  // trailing blanks, a cell.
  static std::string TextAt(int column, int row, int length);
  static std::string RowText(int row) { return Shown().RowText(row); }
  static std::string RowTrimmed(int row);
  static const Cell& CellAt(int column, int row) { return Shown().At(column, row); }

  int Clicks() const { return backend_.CountTones(50, 100); }
  int Bells() const { return backend_.CountBells(); }

  // Runs `body`, which must end the program; returns how it ended.
  ProgramExit ExpectExit(const std::function<void()>& body);

  VirtualBackend backend_;
};
