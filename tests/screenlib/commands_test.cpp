/*
 * Checks how raw keys become command codes and which codes the two key sets hold. Type queues the
 * bytes and ReadCommand takes one key from them, which is either a single byte or a zero byte with
 * a scan code behind it. Such a pair must give a command or cmdNone, so that a scan code is not
 * mistaken for a character or command.
 */
#include <string>

#include "screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using CommandsTest = ScreenlibTest;

// The braces build a string of two characters; a plain C string would end at the zero byte.
std::string Extended(uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

struct KeyCase {
  std::string keys;
  KeyCommand command;
};

TEST_F(CommandsTest, KeysBecomeTheirCommands) {
  const KeyCase cases[] = {
      {std::string(keys::kF1), cmdDelete},
      {std::string(keys::kF2), cmdClear},
      {std::string(keys::kF3), cmdUp},
      {std::string(keys::kF4), cmdDown},
      {std::string(keys::kF5), cmdLeft},
      {std::string(keys::kF6), cmdRight},
      {std::string(keys::kF7), cmdPageUp},
      {std::string(keys::kF8), cmdPageDown},
      {std::string(keys::kHome), cmdHome},
      {std::string(keys::kUp), cmdUp},
      {std::string(keys::kPgUp), cmdPageUp},
      {std::string(keys::kLeft), cmdLeft},
      {std::string(keys::kRight), cmdRight},
      {std::string(keys::kEnd), cmdEnd},
      {std::string(keys::kDown), cmdDown},
      {std::string(keys::kPgDn), cmdPageDown},
      {std::string(keys::kDel), cmdDelete},
      {std::string(keys::kIns), cmdNone},
      {std::string(keys::kF9), cmdNone},
      {std::string(keys::kF10), cmdNone},
      {Extended(30), cmdNone},    // Alt-A
      {Extended(115), cmdNone},   // Ctrl-Left
      {Extended(13), cmdNone},    // a scan code equal to a command code
      {"\n", cmdDown},            // ^J
      {"\v", cmdUp},              // ^K
      {"\f", cmdRight},           // ^L
      {"\x03", cmdPageDown},      // ^C
      {"\x01", cmdHome},
      {"\x05", cmdUp},
      {"\x08", cmdBackspace},
      {"\r", cmdEnter},
      {"\x1b", cmdEscape},
      {"\x19", cmdClear},
      {"\t", 9},   // Tab is in neither set
      {"a", 'a'},
      {"Z", 'Z'},
      {" ", ' '},
      {"\x7f", 127},
      {"\xff", 255},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    GotoXY(10, 5);
    Type(c.keys);
    // Starts at a value that no case expects, so a call that leaves it unset fails.
    KeyCommand command = 99;
    ReadCommand(command);
    EXPECT_EQ(command, c.command);
    // Both bytes of an extended key must be taken, or the scan code would be read as the next key.
    EXPECT_EQ(backend_.KeysLeft(), 0u);
    EXPECT_EQ(CursorColumn(), 10);
    EXPECT_EQ(CursorRow(), 5);
  }
  EXPECT_EQ(RowTrimmed(5), "");   // nothing written
}

TEST_F(CommandsTest, NoExtendedKeyDeliversItsScanCode) {
  // 59 to 66 are F1 to F8 and the others are cursor and editing keys. F9, F10 and Ins (67, 68 and
  // 82) are left out because they give cmdNone.
  constexpr uint8_t kMapped[] = {59, 60, 61, 62, 63, 64, 65, 66, 71,
                                 72, 73, 75, 77, 79, 80, 81, 83};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int scan = 0; scan < 256; ++scan) {
    Type(Extended(static_cast<uint8_t>(scan)));
    KeyCommand command = 99;
    ReadCommand(command);
    const bool mapped =
        std::find(std::begin(kMapped), std::end(kMapped), scan) != std::end(kMapped);
    if (mapped) {
      EXPECT_NE(command, cmdNone) << scan;
    } else {
      EXPECT_EQ(command, cmdNone) << scan;
    }
  }
}

TEST_F(CommandsTest, KeySetsHoldExactlyTheirCommands) {
  // Written as numbers, so a renumbered constant fails as well as a changed set. The lists share
  // no code, so a key cannot both edit a field and end it.
  constexpr KeyCommand kTerminators[] = {3, 5, 13, 18, 24, 27};
  constexpr KeyCommand kEditing[] = {1, 4, 6, 7, 8, 19, 25};
  for (int code = 0; code < 256; ++code) {
    const auto key = static_cast<KeyCommand>(code);
    const bool terminator =
        std::find(std::begin(kTerminators), std::end(kTerminators), key) != std::end(kTerminators);
    const bool editing =
        std::find(std::begin(kEditing), std::end(kEditing), key) != std::end(kEditing);
    EXPECT_EQ(TerminatorKeys.Contains(key), terminator) << code;
    EXPECT_EQ(EditingKeys.Contains(key), editing) << code;
  }
}

}   // namespace
