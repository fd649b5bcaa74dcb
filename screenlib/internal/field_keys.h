// Internal to the screen and date libraries: the key loop their field
// editors share, so that each editor states only its own keys.
#pragma once

#include <cstdint>
#include <string>

#include "screenlib/commands.h"
#include "screenlib/internal/click_notes.h"
#include "screenlib/line_editor.h"
#include "screenlib/navigation.h"
#include "screenlib/sounds.h"

namespace quarnelbrook::detail {

// What a field's own typing rules made of a key.
enum class FieldKey : uint8_t {
  kNotTyped,   // not one of the field's keys: it goes on to the common rules
  kTyped,      // taken; the field waits for the next key
  kEnded,      // taken, and it ended the field
};

// The key loop of a field editor. Before each key `await` puts the screen
// cursor in place; ReadCommand gives the key and `type_key` may take it.
// A key it does not take goes, if it is a command of EditingKeys, to
// `edit_key`; if it is a terminator, to `end_key`, which says whether the
// field ends; any other key clicks. Returns when the field has ended.
template <typename Await, typename TypeKey, typename EditKey, typename EndKey>
void RunFieldKeys(Await await, TypeKey type_key, EditKey edit_key, EndKey end_key) {
  bool ended = false;
  do {
    await();
    KeyCommand key = cmdNone;
    ReadCommand(key);
    const FieldKey typed = type_key(key);
    if (typed != FieldKey::kNotTyped) {
      ended = typed == FieldKey::kEnded;
    } else if (EditingKeys.Contains(key)) {
      edit_key(key);
    } else if (TerminatorKeys.Contains(key)) {
      ended = end_key(key);
    } else {
      Click();
    }
  } while (!ended);
}

// The key loop of a field on the line editor: the text and cursor of the
// field of `width` cells at column x, row y. The screen cursor waits at
// x + cursor, after `before_key` has had its look at the text; editing
// commands go to EditCommand; a terminator moves FieldNo by MoveField and
// ends the field.
template <typename TypeKey, typename BeforeKey>
void RunLineFieldKeys(std::string& text, uint8_t& cursor, uint8_t width, uint8_t x, uint8_t y,
                      TypeKey type_key, BeforeKey before_key) {
  const FieldClicks clicks(x, y, width, &cursor, &text);
  RunFieldKeys(
      [&] {
        PlaceFieldCursor(x, cursor, y);
        before_key();
      },
      type_key, [&](KeyCommand key) { EditCommand(text, cursor, key, width, x, y); },
      [](KeyCommand key) {
        MoveField(key);
        return true;
      });
}

template <typename TypeKey>
void RunLineFieldKeys(std::string& text, uint8_t& cursor, uint8_t width, uint8_t x, uint8_t y,
                      TypeKey type_key) {
  RunLineFieldKeys(text, cursor, width, x, y, type_key, [] {});
}

}   // namespace quarnelbrook::detail
