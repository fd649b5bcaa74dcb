#include "screenlib/commands.h"

#include "console/console.h"

namespace quarnelbrook {

namespace {

struct ExtendedKey {
  uint8_t scan_code;
  KeyCommand command;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {59, cmdDelete},     // F1
    {60, cmdClear},      // F2
    {61, cmdUp},         // F3
    {62, cmdDown},       // F4
    {63, cmdLeft},       // F5
    {64, cmdRight},      // F6
    {65, cmdPageUp},     // F7
    {66, cmdPageDown},   // F8
    {71, cmdHome},       // Home
    {72, cmdUp},         // Up
    {73, cmdPageUp},     // PgUp
    {75, cmdLeft},       // Left
    {77, cmdRight},      // Right
    {79, cmdEnd},        // End
    {80, cmdDown},       // Down
    {81, cmdPageDown},   // PgDn
    {83, cmdDelete},     // Del
};

// Typed characters that stand for another command.
struct TypedKey {
  uint8_t code;
  KeyCommand command;
};

constexpr TypedKey kTypedKeys[] = {
    {10, cmdDown},    // ^J
    {11, cmdUp},      // ^K
    {12, cmdRight},   // ^L
};

KeyCommand CommandOfScanCode(uint8_t scan_code) {
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.scan_code == scan_code) return key.command;
  }
  return cmdNone;
}

KeyCommand CommandOfCharacter(uint8_t code) {
  for (const TypedKey& key : kTypedKeys) {
    if (key.code == code) return key.command;
  }
  return code;
}

}   // namespace

void ReadCommand(KeyCommand& command) {
  const auto key = static_cast<uint8_t>(ReadKey());
  if (key == 0) {
    command = CommandOfScanCode(static_cast<uint8_t>(ReadKey()));
  } else {
    command = CommandOfCharacter(key);
  }
}

}   // namespace quarnelbrook
