/*
 * Edits a field's text and cursor in memory, then rewrites the affected cells from where the
 * screen cursor already stands. PlaceFieldCursor therefore has to run before each InsertAtCursor
 * or EditCommand; Home, End, Left and Right change only the count, and the screen follows at the
 * next PlaceFieldCursor.
 */
#include "screenlib/line_editor.h"

#include <algorithm>

#include "console/console.h"
#include "console/screen_model.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"
#include "screenlib/text_ops.h"

namespace quarnelbrook {

using detail::kScreenColumns;
using detail::kScreenRows;

namespace {

// The characters from `from` on, at most `width` of them.
std::string_view RestOfText(const std::string& text, size_t from, uint8_t width) {
  // substr throws when its start lies past the end, hence the clamp.
  return std::string_view(text).substr(std::min(from, text.size()), width);
}

}   // namespace

uint8_t FieldCellsOnScreen(uint8_t width, uint8_t x, uint8_t y) {
  if (x < 1 || x > kScreenColumns || y < 1 || y > kScreenRows) return 0;
  // Width 5 at column 78 gives min(5, 3) = 3 cells.
  return static_cast<uint8_t>(std::min<int>(width, kScreenColumns - x + 1));   // 0..80
}

void PlaceFieldCursor(uint8_t x, uint8_t cursor, uint8_t y) {
  const int column = std::min(x + cursor, kScreenColumns);   // 81 only behind a full field at 80
  GotoXY(static_cast<uint8_t>(column), y);
}

void InsertAtCursor(std::string& text, uint8_t& cursor, char ch, uint8_t width) {
  // A cursor is a byte: a text that long takes nothing more.
  if (text.size() >= 255) return;
  if (cursor > text.size()) cursor = static_cast<uint8_t>(text.size());
  text.insert(cursor, 1, ch);
  ++cursor;
  // The cursor has already passed ch, so the write starts one back: X inserted at 1 in "abc"
  // writes "Xbc".
  WriteText(RestOfText(text, cursor - 1u, width));
}

void EditCommand(std::string& text, uint8_t& cursor, KeyCommand command, uint8_t width, uint8_t x,
                 uint8_t y) {
  width = std::min<uint8_t>(width, kScreenColumns);
  if (cursor > text.size()) cursor = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
  const auto length = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
  switch (command) {
    case cmdHome:
      cursor = 0;
      break;
    case cmdEnd:
      cursor = length;
      break;
    case cmdLeft:
      if (cursor == 0) {
        Click();
      } else {
        --cursor;
      }
      break;
    case cmdRight:
      if (cursor >= length) {
        Click();
      } else {
        ++cursor;
      }
      break;
    case cmdBackspace:
      if (cursor == 0) {
        Click();
        break;
      }
      text.erase(cursor - 1u, 1);
      --cursor;
      // The screen cursor stands behind the removed character, except behind
      // a full field at column 80, where it waits on the character itself.
      if (x + cursor + 1 <= kScreenColumns) {
        WriteChar('\b');
      } else {
        GotoXY(static_cast<uint8_t>(x + cursor), y);
      }
      WriteText(RestOfText(text, cursor, width));
      WriteText("_");
      break;
    case cmdDelete:
      if (cursor >= length) {
        Click();
        break;
      }
      text.erase(cursor, 1);
      // Deleting b from "abcd" writes "cd" here, and the underscore then covers the old d.
      WriteText(RestOfText(text, cursor, width));
      WriteText("_");
      break;
    case cmdClear:
      text.clear();
      cursor = 0;
      WriteAt(RepeatChar('_', width), x, y);
      break;
    default:
      break;
  }
}

void ReportConversionError(uint8_t x, uint8_t y, uint16_t position) {
  GotoXY(x, y);
  WriteText("** CONVERSION ERROR ");
  WriteInt(position);
  // The [[noreturn]] declaration holds only while this call never comes back.
  ExitProgram(0);
}

}   // namespace quarnelbrook
