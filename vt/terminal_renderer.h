// Brings a terminal from what it shows to what the screen model holds, in
// as few bytes as it can: only changed cells, the shortest cursor moves and
// colour changes, and erase requests for runs of blanks where the terminal
// erases in the current colour. Pure: it returns the bytes to write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"
#include "vt/terminal_traits.h"

namespace quarnelbrook::detail {

// The smallest terminal the screen is shown on; rows 1-24 show on 24 rows.
inline constexpr int kMinTerminalColumns = 80;
inline constexpr int kMinTerminalRows = 24;

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalTraits traits);

  // The bytes that make a terminal of `columns` x `rows` show `screen`:
  // the 80x25 screen at the top left, the area beyond it in the border
  // colour, the cursor where the model has it. A terminal below 80x24 gets
  // a notice asking for a larger window instead. Nothing changed: "".
  std::string Render(const ScreenModel& screen, int columns, int rows);

  // The terminal's contents are unknown (a resize, a return from a stop):
  // the next Render draws everything.
  void Invalidate();

  // The bytes that leave the terminal for the next program with the cursor
  // at the start of a clean line below what it shows: the row below the
  // last one with something on it, or the cursor's row where that is lower,
  // the screen scrolled up a line where that row is past the bottom; the
  // terminal's own colours, and everything from there down erased. "" while
  // nothing was drawn: the terminal is still as the program found it.
  // The cursor is placed absolutely: they may follow an update cut short.
  std::string ToCleanLine() const;

  // The program's last update and the bytes above in one: the cells that
  // changed, then the shortest way to the clean line from where the last of
  // them left the cursor. For an update that is written whole.
  std::string RenderAndLeave(const ScreenModel& screen, int columns, int rows);

  // Whether anything was sent yet.
  bool Drawn() const { return drawn_; }

  const TerminalTraits& Traits() const { return traits_; }

 private:
  struct Pen {
    uint8_t text = 7;
    uint8_t background = 0;   // 0-15: the border may be bright
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // A pen's text or background as the terminal shows it after a reset.
  static constexpr uint8_t kTerminalColor = 0xFF;

  struct Place {
    int column = 0, row = 0;   // 0: unknown
  };
  void Draw(const ScreenModel& screen, int shown_rows, bool place_cursor, std::string& out);
  std::string RenderUpdate(const ScreenModel& screen, int columns, int rows, bool place_cursor);
  int CleanLineRow(int cursor_row) const;
  void RecordShown(size_t i, const Cell& cell);
  void RenderRow(const ScreenModel& screen, int row, std::string& out);
  int ChangedCells(const ScreenModel& screen, int shown_rows) const;
  static uint8_t MostCommonBlank(const ScreenModel& screen, int shown_rows);
  std::vector<Pen> ErasePens(const ScreenModel& screen, uint8_t attribute, int shown_rows) const;
  void EraseScreen(const Pen& pen, uint8_t attribute, int shown_rows, std::string& out);
  void PaintBorder(uint8_t color, int shown_rows, std::string& out);
  void PlaceCursor(const ScreenModel& screen, int shown_rows, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  std::string WayAlongRow(int from, int to, int row, bool rewrite, bool& acs_on) const;
  std::string WayBetween(Place from, Place to, bool rewrite, bool& acs_on) const;
  void SetPen(const Pen& pen, std::string& out);
  void AppendGlyph(uint8_t ch, bool& acs_on, std::string& out) const;
  void PutControl(std::string_view control, std::string& out);
  std::string Notice(int columns, int rows);
  static Pen PenOf(uint8_t attribute);
  Pen ErasePen(uint8_t attribute) const;
  Pen RunErasePen(const ScreenModel& screen, uint8_t attribute, int column, int row) const;
  bool ShowsInPen(const Cell& cell) const;

  TerminalTraits traits_;
  // The byte that shows each PC code in the alternate set, 0 for none.
  std::array<char, 256> acs_of_pc_{};
  bool uses_acs_ = false;
  bool acs_on_ = false;        // only within a run of its glyphs
  bool acs_enabled_ = false;   // its "make ready" sequence went out
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};
  std::array<bool, kScreenColumns * kScreenRows> known_{};
  // The model's stamp of each row as shown; kUnknownRow where it may differ.
  static constexpr uint64_t kUnknownRow = ~uint64_t{0};
  std::array<uint64_t, kScreenRows> shown_stamps_{};
  // Blanks shown in each background, by row: what the clean line needs.
  std::array<std::array<uint8_t, 16>, kScreenRows> blanks_{};
  int columns_ = 0;
  int rows_ = 0;
  bool showing_notice_ = false;
  int notice_rows_ = 0;
  bool drawn_ = false;          // anything sent yet
  int placed_cursor_row_ = 0;   // the model's cursor row as last shown
  int border_ = -1;             // border colour shown, -1 unknown
  int cursor_column_ = 0;       // terminal cursor, 0 unknown
  int cursor_row_ = 0;
  bool cursor_hidden_ = false;
  bool pen_known_ = false;
  Pen pen_;
};

}   // namespace quarnelbrook::detail
