// A terminal emulator (libvterm) to feed the renderer's bytes to, and the
// check that it then shows a screen model exactly: for the tests of what an
// update does rather than which bytes it is made of.
#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen_model.h"
#include "tests/support/vterm_pc_color.h"

namespace vterm_pc {

// What the emulated terminal lacks that a real one may: erasing in the
// current background (it erases in its own colours instead), and erasing a
// number of characters (it ignores the request).
struct TerminalLacks {
  bool erase_in_color = false;
  bool erase_runs = false;
};

// A terminal of its own size, in the modes the tty session sets up.
class Emulator {
 public:
  Emulator(int columns, int rows, TerminalLacks lacks = {})
      : vterm_(vterm_new(rows, columns)), lacks_(lacks) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursor_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");   // no auto-wrap, as the session sets up
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes) {
    const std::string shown = Lacking(bytes);
    vterm_input_write(vterm_, shown.data(), shown.size());
    vterm_screen_flush_damage(screen_);
  }

  void Resize(int columns, int rows) {
    vterm_set_size(vterm_, rows, columns);
    vterm_screen_flush_damage(screen_);
  }

  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  // The character shown at a cell, a space for an empty one.
  char32_t CharAt(int column, int row) const {
    const char32_t ch = CellAt(column, row).chars[0];
    return ch == 0 ? U' ' : ch;
  }
  // A row as text, characters beyond ASCII as '?'.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= Columns(); ++column) {
      const char32_t ch = CharAt(column, row);
      text.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    }
    return text;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= RowCount(); ++row) rows.push_back(RowText(row));
    return rows;
  }
  // Whether a cell shows in the terminal's own colours.
  bool InOwnColours(int column, int row) const {
    const VTermScreenCell cell = CellAt(column, row);
    return VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  }

  // The cursor, 1-based.
  int CursorColumn() const { return CursorPos().col + 1; }
  int CursorRow() const { return CursorPos().row + 1; }
  bool CursorVisible() const { return cursor_; }

  int Columns() const {
    int rows = 0, columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    return columns;
  }
  int RowCount() const {
    int rows = 0, columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    return rows;
  }

 private:
  VTermPos CursorPos() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return pos;
  }

  // The bytes as a terminal that lacks what `lacks_` says takes them: its
  // erases in its own colours (the cursor and the pen saved around them),
  // its ignored erases of n characters left out.
  std::string Lacking(std::string_view bytes) const {
    if (!lacks_.erase_in_color && !lacks_.erase_runs) return std::string(bytes);
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        out.push_back(bytes[i++]);
        continue;
      }
      size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      const std::string_view sequence = bytes.substr(i, end + 1 - i);
      const char final = end < bytes.size() ? bytes[end] : 0;
      const bool is_erase = (final == 'J' || final == 'K' || final == 'X') &&
                            sequence.find('?') == std::string_view::npos;
      if (is_erase && final == 'X' && lacks_.erase_runs) {
        // ignored
      } else if (is_erase && lacks_.erase_in_color) {
        out +=
            "\x1b"
            "7\x1b[0m";
        out += sequence;
        out +=
            "\x1b"
            "8";
      } else {
        out += sequence;
      }
      i = end + 1;
    }
    return out;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  TerminalLacks lacks_;
  bool cursor_ = true;
};

// Adds a failure for every way the terminal differs from `screen` on a
// terminal of `columns` x `rows` (at most five); true when it shows it
// exactly: every cell's character and colours, the border colour
// everywhere beyond the grid, and the cursor.
inline bool ShowsExactly(const Emulator& terminal, const quarnelbrook::detail::ScreenModel& screen,
                         int columns, int rows) {
  using namespace quarnelbrook::detail;
  int faults = 0;
  auto fault = [&](const std::string& what) {
    if (++faults <= 5) ADD_FAILURE() << what;
  };
  const int shown_rows = std::min(rows, kScreenRows);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const VTermScreenCell cell = terminal.CellAt(column, row);
      const char32_t ch = terminal.CharAt(column, row);
      const int text = PcColorOf(cell.fg, true);
      const int background = PcColorOf(cell.bg, false);
      const std::string where = std::to_string(column) + "," + std::to_string(row);
      if (column > kScreenColumns || row > kScreenRows) {
        if (ch != U' ' || background != screen.border_color) {
          fault("border cell " + where + ": character U+" + std::to_string(ch) + ", background " +
                std::to_string(background) + ", border " + std::to_string(screen.border_color));
        }
        continue;
      }
      if (row > shown_rows) continue;
      const Cell& want = screen.At(column, row);
      const char32_t want_ch = (want.ch == ' ' || want.ch == 0) ? U' ' : UnicodeOfPc(want.ch);
      const bool blank = want_ch == U' ' || want_ch == U'\u00A0';
      if (ch != want_ch || background != BackgroundOf(want.attribute) ||
          (!blank && text != TextColorOf(want.attribute)) ||
          (cell.attrs.blink != 0) != BlinkOf(want.attribute)) {
        fault("cell " + where + ": U+" + std::to_string(ch) + " text " + std::to_string(text) +
              " background " + std::to_string(background) + " blink " +
              std::to_string(cell.attrs.blink) + ", expected U+" + std::to_string(want_ch) +
              " attribute " + std::to_string(want.attribute));
      }
    }
  }
  if (screen.cursor_y <= shown_rows) {
    if (!terminal.CursorVisible() || terminal.CursorColumn() != screen.cursor_x ||
        terminal.CursorRow() != screen.cursor_y) {
      fault("cursor at " + std::to_string(terminal.CursorColumn()) + "," +
            std::to_string(terminal.CursorRow()) + (terminal.CursorVisible() ? "" : " hidden") +
            ", expected " + std::to_string(screen.cursor_x) + "," +
            std::to_string(screen.cursor_y));
    }
  } else if (terminal.CursorVisible()) {
    fault("the cursor on row 25 shows on a terminal of 24 rows");
  }
  return faults == 0;
}

}   // namespace vterm_pc
