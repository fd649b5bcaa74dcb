// The frame every field fuzz target shares: the editor is called again and
// again on one variable, as a screen loop would, until the key stream runs
// out, and each return is checked.
#pragma once

#include <string>

#include "console/console.h"
#include "screenlib/screenlib.h"
#include "support/fuzz_support.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

inline const char* CommandName(uint8_t command) {
  switch (command) {
    case 3:
      return "page forward";
    case 5:
      return "up";
    case 13:
      return "enter";
    case 18:
      return "page back";
    case 24:
      return "down";
    case 27:
      return "esc";
    default:
      return "an answer or no terminator";
  }
}

// Calls `edit` with FieldNo at `field` until the keys run out. After every
// return: the editor read a key, the last key was a terminator (or, where
// `answers` is true, a yes/no answer), FieldNo moved by that key alone, and
// `check` (before-screen, command) holds. The editor must never end the
// program.
template <typename Edit, typename Check>
void RunField(RecordingBackend& backend, int16_t field, bool answers, Edit edit, Check check) {
  for (;;) {
    FieldNo = field;
    const ScreenModel before = Screen();
    const uint64_t keys_before = backend.KeysRead();
    try {
      edit();
    } catch (const ScriptExhausted&) {
      return;
    } catch (const ProgramExit& exit) {
      FUZZ_CHECK(false, "the field ended the program with code " + std::to_string(exit.code) +
                            ", screen row: " + Screen().RowText(Screen().cursor_y));
    }
    FUZZ_CHECK(backend.KeysRead() > keys_before, "the field returned without reading a key");
    const uint8_t command = backend.LastCommand();
    const bool answer =
        answers && (command == 'Y' || command == 'y' || command == 'N' || command == 'n');
    FUZZ_CHECK(TerminatorKeys.Contains(command) || answer,
               "the field returned on key " + std::to_string(command));
    FUZZ_CHECK(FieldNo == FieldNoAfter(field, command),
               std::string("FieldNo ") + std::to_string(FieldNo) + " after " +
                   CommandName(command) + " from " + std::to_string(field));
    check(before, command);
  }
}

// A field's row, 1-24: writing the last cell of row 25 scrolls the screen,
// as on the PC, so no caller puts a field there.
inline uint8_t ReadFieldRow(FuzzInput& in) {
  return static_cast<uint8_t>(1 + in.Byte() % 24);
}

// The number the field has on its screen, 1-30.
inline int16_t ReadFieldNumber(FuzzInput& in) {
  return static_cast<int16_t>(1 + in.Byte() % 30);
}

// The console on `backend` over a patterned screen; the rest of the input
// is the keys.
inline void StartField(RecordingBackend& backend, FuzzInput& in) {
  StartConsole(backend);
  FillScreenWithPattern();
  backend.Type(in.Rest());
}

// The field's cells on the screen now.
inline std::string CellsAt(int x, int y, int count) {
  std::string text;
  for (int c = x; c < x + count && c <= kScreenColumns; ++c) {
    text.push_back(static_cast<char>(Screen().At(c, y).ch));
  }
  return text;
}

// The screen outside row y, columns first..last, is as it was.
inline void CheckOnlyFieldWritten(const ScreenModel& before, int y, int first, int last) {
  const int changed = FirstChangeOutside(before, y, first, last);
  FUZZ_CHECK(changed == 0, "the field wrote outside itself, at column " +
                               std::to_string((changed - 1) % kScreenColumns + 1) + " row " +
                               std::to_string((changed - 1) / kScreenColumns + 1));
}
