/*
 * Edits the caller's string directly: it is cut to the cells on screen, drawn over underscores and
 * passed with the cursor to the shared key loop. The callback takes printable keys and hands the
 * others back as kNotTyped. Afterwards the unused cells are blanked.
 */
#include "screenlib/text_field.h"

#include <algorithm>

#include "console/console.h"
#include "screenlib/commands.h"
#include "screenlib/internal/field_keys.h"
#include "screenlib/line_editor.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"
#include "screenlib/text_ops.h"

namespace quarnelbrook {

namespace {

constexpr uint8_t kCapacity = 80;

bool IsPrintable(KeyCommand key) {
  return key >= 32 && key <= 126;
}

}   // namespace

void EditText(std::string& text, uint8_t maxLength, uint8_t x, uint8_t y) {
  const uint8_t cells = FieldCellsOnScreen(std::min(maxLength, kCapacity), x, y);
  if (text.size() > cells) text.resize(cells);
  WriteAt(PadRight(text, '_', cells), x, y);

  auto cursor = static_cast<uint8_t>(text.size());
  detail::RunLineFieldKeys(text, cursor, cells, x, y, [&](KeyCommand key) {
    if (!IsPrintable(key)) return detail::FieldKey::kNotTyped;
    // A full field still reports kTyped, since the click has already dealt with the key.
    if (text.size() >= cells) {
      Click();
    } else {
      InsertAtCursor(text, cursor, static_cast<char>(key), cells);
    }
    return detail::FieldKey::kTyped;
  });

  // The cursor ends behind the text even when the field is full and there
  // are no underscores to blank.
  GotoXY(static_cast<uint8_t>(x + text.size()), y);
  // Only the padding is written: 3 characters in 10 cells leave a width of 7.
  if (text.size() < cells) WriteText("", static_cast<uint8_t>(cells - text.size()));
}

}   // namespace quarnelbrook
