// A fixture for the demonstration's screens: the virtual console with its
// record files, and runs that stop where the key script ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/console_fixture.h"
#include "tests/support/scratch_directory.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

class DemoTest : public ConsoleTest {
 protected:
  void SetUp() override;

  // Runs `body` until it waits for a key the script does not hold; fails
  // the test when it returns or ends the program first.
  void RunUntilWaiting(const std::function<void()>& body);

  // A fresh screen, then `body` run on `keys` until it waits for more.
  void RunOn(std::string_view keys, const std::function<void()>& body);

  // Keys as one script: "3\r" then an extended key and so on.
  static std::string Keys(std::initializer_list<std::string_view> parts);

  // The text colour and background of a cell, and whether it blinks.
  static uint8_t AttributeAt(int column, int row) { return CellAt(column, row).attribute; }
};

inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
