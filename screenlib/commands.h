// Keys as commands: one key press becomes a KeyCommand, so that arrows,
// function keys and control keys all arrive as the same few codes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace quarnelbrook {

// A typed character, or one of the command codes below (the codes of the
// control characters that also give them).
using KeyCommand = uint8_t;

inline constexpr KeyCommand cmdNone = 0;        // an extended key with no command
inline constexpr KeyCommand cmdHome = 1;        // ^A: cursor to the start of the field
inline constexpr KeyCommand cmdPageDown = 3;    // ^C: forward to the next screen
inline constexpr KeyCommand cmdRight = 4;       // ^D: cursor one character right
inline constexpr KeyCommand cmdUp = 5;          // ^E: back to the previous field
inline constexpr KeyCommand cmdEnd = 6;         // ^F: cursor behind the last character
inline constexpr KeyCommand cmdDelete = 7;      // ^G: delete the character at the cursor
inline constexpr KeyCommand cmdBackspace = 8;   // ^H: delete the character left of it
inline constexpr KeyCommand cmdEnter = 13;      // ^M: accept the field, go to the next
inline constexpr KeyCommand cmdPageUp = 18;     // ^R: back to the previous screen
inline constexpr KeyCommand cmdLeft = 19;       // ^S: cursor one character left
inline constexpr KeyCommand cmdDown = 24;       // ^X: forward to the next field
inline constexpr KeyCommand cmdClear = 25;      // ^Y: delete the whole entry
inline constexpr KeyCommand cmdEscape = 27;     // Esc: cancel data entry

// A set of character codes, one bit for each of the 256.
class KeySet {
 public:
  // The set of exactly these codes.
  constexpr KeySet(std::initializer_list<KeyCommand> codes) {
    for (KeyCommand code : codes) words_[code >> 6] |= uint64_t{1} << (code & 63);
  }
  // True when `code` is one of the set.
  constexpr bool Contains(KeyCommand code) const { return (words_[code >> 6] >> (code & 63)) & 1; }

 private:
  std::array<uint64_t, 4> words_{};
};

// The commands that end the editing of a field; MoveField takes them.
inline constexpr KeySet TerminatorKeys{cmdPageDown, cmdUp, cmdEnter, cmdPageUp, cmdDown, cmdEscape};

// The digit characters, which the number and date fields type.
inline constexpr KeySet DigitKeys{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The commands the line editor carries out inside a field.
inline constexpr KeySet EditingKeys{cmdHome,      cmdRight, cmdEnd,  cmdDelete,
                                    cmdBackspace, cmdLeft,  cmdClear};

// Waits for one key and delivers its command in `command`: an extended key
// gives its command or cmdNone (never its scan code); ^J, ^K and ^L give
// cmdDown, cmdUp and cmdRight; every other character comes unchanged.
// Writes nothing and leaves the cursor where it is.
void ReadCommand(KeyCommand& command);

}   // namespace quarnelbrook
