#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/pc_palette.h"

namespace quarnelbrook::detail {

namespace {

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};   // PC colour 1 blue is ANSI 4, ...

// The PC's line and block characters and the glyphs of the VT100
// line-drawing set that show them, best first. A double line falls back to
// the single line of its shape, and a piece that is single one way and
// double the other is drawn single: a box stays a box. The half blocks have
// no glyph there.
struct AcsGlyph {
  uint8_t pc;
  const char* names;
};
constexpr AcsGlyph kAcsGlyphs[] = {
    {0xB0, "ha"}, {0xB1, "a"},  {0xB2, "a"},  {0xDB, "0"},                 // shades, full block
    {0xC4, "q"},  {0xB3, "x"},  {0xDA, "l"},  {0xBF, "k"},  {0xC0, "m"},   // single
    {0xD9, "j"},  {0xC3, "t"},  {0xB4, "u"},  {0xC1, "v"},  {0xC2, "w"},  {0xC5, "n"},
    {0xCD, "Rq"}, {0xBA, "Yx"}, {0xC9, "Cl"}, {0xBB, "Bk"}, {0xC8, "Dm"},   // double
    {0xBC, "Aj"}, {0xCC, "Ft"}, {0xB9, "Gu"}, {0xCA, "Hv"}, {0xCB, "Iw"}, {0xCE, "En"},
    {0xD5, "l"},  {0xD6, "l"},  {0xB8, "k"},  {0xB7, "k"},  {0xD4, "m"},   // mixed
    {0xD3, "m"},  {0xBE, "j"},  {0xBD, "j"},  {0xC6, "t"},  {0xC7, "t"},  {0xB5, "u"},
    {0xB6, "u"},  {0xCF, "v"},  {0xD0, "v"},  {0xD1, "w"},  {0xD2, "w"},  {0xD8, "n"},
    {0xD7, "n"},
};

// A cell the terminal can show by erasing.
bool IsBlank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0;
}

size_t Index(int column, int row) {
  return static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
}

void AppendNumber(int n, std::string& out) {
  out += std::to_string(n);
}

// "ESC [ n X" with n left out where 1 is meant.
void AppendControl(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) AppendNumber(n, out);
  out.push_back(final);
}

// The renditions a pen needs, as SGR parameters, one string per aspect.
struct Rendition {
  std::string text, background;
  bool bold = false, blink = false, underline = false, reverse = false;
};

// The entry of a 256-colour terminal's palette nearest to `c`, from the
// entries every such terminal fixes: the 6x6x6 cube (16-231) and the grey
// ramp (232-255). Entries 0-15 are left out: each terminal draws those its
// own way, which is why brown would come out olive.
constexpr uint8_t NearestIndexedColor(const Rgb& c) {
  constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  auto distance = [&c](int red, int green, int blue) {
    return (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) +
           (c.blue - blue) * (c.blue - blue);   // 0..195075
  };
  int best = 16, best_distance = distance(0, 0, 0);
  for (int entry = 17; entry < 256; ++entry) {
    const int d = entry < 232
                      ? distance(kCubeLevels[(entry - 16) / 36], kCubeLevels[(entry - 16) / 6 % 6],
                                 kCubeLevels[(entry - 16) % 6])
                      : distance(8 + 10 * (entry - 232), 8 + 10 * (entry - 232),
                                 8 + 10 * (entry - 232));   // 8..238
    if (d < best_distance) {
      best = entry;
      best_distance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

constexpr std::array<uint8_t, 16> kIndexedOfPc = [] {
  std::array<uint8_t, 16> entries{};
  for (size_t pc = 0; pc < entries.size(); ++pc) entries[pc] = NearestIndexedColor(kPcPalette[pc]);
  return entries;
}();

std::string ColorParameter(uint8_t color, bool background, const TerminalTraits& traits) {
  if (traits.direct_color) {
    const Rgb& c = kPcPalette[color & 15];
    return std::string(background ? "48;2;" : "38;2;") + std::to_string(c.red) + ";" +
           std::to_string(c.green) + ";" + std::to_string(c.blue);
  }
  if (traits.colors >= 256) {
    return std::string(background ? "48;5;" : "38;5;") + std::to_string(kIndexedOfPc[color & 15]);
  }
  const bool bright = color > 7 && traits.colors >= 16;
  const int base = background ? (bright ? 100 : 40) : (bright ? 90 : 30);
  return std::to_string(base + kAnsiOfPc[color & 7]);
}

void AddParameter(std::string_view p, std::string& params) {
  if (!params.empty()) params.push_back(';');
  params += p;
}

}   // namespace

TerminalRenderer::TerminalRenderer(TerminalTraits traits) : traits_(std::move(traits)) {
  const AlternateCharset& acs = traits_.acs;
  if (traits_.utf8 || acs.enter.empty() || acs.leave.empty()) return;
  for (const AcsGlyph& glyph : kAcsGlyphs) {
    for (const char* name = glyph.names; *name != '\0'; ++name) {
      const char shown = acs.glyphs[static_cast<size_t>(*name)];
      if (shown != 0) {
        acs_of_pc_[glyph.pc] = shown;
        uses_acs_ = true;
        break;
      }
    }
  }
}

TerminalRenderer::Pen TerminalRenderer::PenOf(uint8_t attribute) {
  return Pen{TextColorOf(attribute), BackgroundOf(attribute), BlinkOf(attribute)};
}

void TerminalRenderer::Invalidate() {
  known_.fill(false);
  border_ = -1;
  cursor_column_ = 0;
  cursor_row_ = 0;
  pen_known_ = false;
  acs_enabled_ = false;   // the character sets may have been changed too
}

std::string TerminalRenderer::Render(const ScreenModel& screen, int columns, int rows) {
  std::string out;
  const bool resized = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  if (columns < kMinTerminalColumns || rows < kMinTerminalRows) {
    if (!notice_ || resized) {
      notice_ = true;
      Invalidate();
      out = Notice(columns, rows);
      cursor_hidden_ = false;
      drawn_ = true;
    }
    return out;
  }
  if (notice_ || resized) {
    notice_ = false;
    Invalidate();
  }
  const int shown_rows = std::min(rows, kScreenRows);
  if (uses_acs_ && !acs_enabled_) {
    out += traits_.acs.enable;
    acs_enabled_ = true;
  }
  // Where much changed (a new screen), erasing everything first and drawing
  // the rest can be shorter than changing cell by cell: try both, keep the
  // shorter.
  if (traits_.erase_in_color && ChangedCells(screen, shown_rows) >= kScreenColumns) {
    TerminalRenderer erased = *this;
    std::string via_erase = out;
    erased.EraseScreen(MostCommonBlank(screen, shown_rows), shown_rows, via_erase);
    erased.Draw(screen, shown_rows, via_erase);
    Draw(screen, shown_rows, out);
    if (via_erase.size() < out.size()) {
      *this = erased;
      out = std::move(via_erase);
    }
  } else {
    Draw(screen, shown_rows, out);
  }
  if (!out.empty()) drawn_ = true;
  return out;
}

std::string TerminalRenderer::ToCleanLine() const {
  if (!drawn_) return "";
  std::string out;
  if (uses_acs_) out += traits_.acs.leave;   // an update cut short may have left it on
  out += "\x1b[0m";
  int row = notice_rows_ + 1;   // the clean line; one past the bottom: scroll
  if (!notice_) {
    const int shown_rows = std::min(rows_, kScreenRows);
    // Blanks in the colour of most blanks are empty; any other cell shows.
    std::array<int, 16> blanks{};
    for (int i = 0; i < shown_rows * kScreenColumns; ++i) {
      const Cell& cell = shown_[static_cast<size_t>(i)];
      if (known_[static_cast<size_t>(i)] && IsBlank(cell)) ++blanks[BackgroundOf(cell.attribute)];
    }
    const auto empty =
        static_cast<uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    int last_used = 0;
    for (int r = 1; r <= shown_rows; ++r) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = shown_[Index(column, r)];
        if (!IsBlank(cell) || BackgroundOf(cell.attribute) != empty) last_used = r;
      }
    }
    row = std::max(last_used + 1, cursor_hidden_ ? 0 : placed_cursor_row_);
  }
  out += "\x1b[";
  AppendNumber(std::min(row, rows_), out);
  out += "H";
  if (row > rows_) out += "\n";   // output processing is still off: a line feed only
  out += "\x1b[J";
  return out;
}

void TerminalRenderer::Draw(const ScreenModel& screen, int shown_rows, std::string& out) {
  for (int row = 1; row <= shown_rows; ++row) RenderRow(screen, row, out);
  if ((columns_ > kScreenColumns || rows_ > kScreenRows) && border_ != screen.border_color) {
    PaintBorder(screen.border_color, shown_rows, out);
  }
  PlaceCursor(screen, shown_rows, out);
  Emit("", out);   // each update leaves the terminal in its ordinary set
}

int TerminalRenderer::ChangedCells(const ScreenModel& screen, int rows) const {
  int changed = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t i = Index(column, row);
      if (!known_[i] || !(shown_[i] == screen.At(column, row))) ++changed;
    }
  }
  return changed;
}

// The colour of most of the screen's blanks: the one to erase in.
uint8_t TerminalRenderer::MostCommonBlank(const ScreenModel& screen, int rows) {
  std::array<int, 256> count{};
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (IsBlank(cell)) ++count[cell.attribute];
    }
  }
  return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

void TerminalRenderer::EraseScreen(uint8_t attribute, int rows, std::string& out) {
  SetPen(PenOf(attribute), out);
  Emit("\x1b[2J", out);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      shown_[Index(column, row)] = Cell{' ', attribute};
      known_[Index(column, row)] = true;
    }
  }
  border_ = -1;   // the border area went with it
}

void TerminalRenderer::RenderRow(const ScreenModel& screen, int row, std::string& out) {
  const bool erase = traits_.erase_runs && traits_.erase_in_color;
  int column = 1;
  while (column <= kScreenColumns) {
    const Cell& cell = screen.At(column, row);
    const size_t i = Index(column, row);
    if (known_[i] && shown_[i] == cell) {
      ++column;
      continue;
    }
    if (erase && IsBlank(cell)) {
      // A run of blanks in one colour, ending at its last cell that changed.
      int end = column;
      int last_changed = column;
      while (end + 1 <= kScreenColumns) {
        const Cell& next = screen.At(end + 1, row);
        if (!IsBlank(next) || next.attribute != cell.attribute) break;
        ++end;
        const size_t j = Index(end, row);
        if (!known_[j] || !(shown_[j] == next)) last_changed = end;
      }
      const int count = last_changed - column + 1;
      if (count > 5) {
        MoveTo(column, row, out);
        SetPen(PenOf(cell.attribute), out);
        std::string erase_count;
        AppendControl(count, 'X', erase_count);
        Emit(erase_count, out);
        for (int c = column; c <= last_changed; ++c) {
          shown_[Index(c, row)] = Cell{' ', cell.attribute};
          known_[Index(c, row)] = true;
        }
        column = last_changed + 1;
        continue;
      }
    }
    MoveTo(column, row, out);
    SetPen(PenOf(cell.attribute), out);
    AppendGlyph(cell.ch, acs_on_, out);
    shown_[i] = cell;
    known_[i] = true;
    // With auto-wrap off the cursor stays put in the last column.
    cursor_column_ = column < columns_ ? column + 1 : 0;
    ++column;
  }
}

void TerminalRenderer::PaintBorder(uint8_t color, int rows, std::string& out) {
  const Pen pen{7, static_cast<uint8_t>(traits_.colors < 8 ? 0 : color), false};
  auto fill = [&](int width) {
    SetPen(pen, out);
    if (traits_.erase_in_color) {
      Emit("\x1b[K", out);
    } else {
      Emit(std::string(static_cast<size_t>(width), ' '), out);
      cursor_column_ = 0;
    }
  };
  if (columns_ > kScreenColumns) {
    for (int row = 1; row <= rows; ++row) {
      MoveTo(kScreenColumns + 1, row, out);
      fill(columns_ - kScreenColumns);
    }
  }
  for (int row = kScreenRows + 1; row <= rows_; ++row) {
    MoveTo(1, row, out);
    fill(columns_);
  }
  border_ = color;
}

void TerminalRenderer::PlaceCursor(const ScreenModel& screen, int rows, std::string& out) {
  if (screen.cursor_y > rows) {   // on row 25 of a 24-row terminal
    if (!cursor_hidden_) Emit("\x1b[?25l", out);
    cursor_hidden_ = true;
    return;
  }
  MoveTo(screen.cursor_x, screen.cursor_y, out);
  placed_cursor_row_ = screen.cursor_y;
  if (cursor_hidden_) Emit("\x1b[?25h", out);
  cursor_hidden_ = false;
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  const bool known = cursor_column_ != 0 && cursor_row_ != 0;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(row, best);
  if (column != 1) {
    best.push_back(';');
    AppendNumber(column, best);
  }
  best.push_back('H');
  Emit("", out);   // a move starts in the ordinary set
  bool rewrite_acs_on = false;
  bool best_acs_on = false;   // the set a candidate leaves on
  auto consider = [&](std::string candidate, bool acs_on = false) {
    if (candidate.size() < best.size()) {
      best = std::move(candidate);
      best_acs_on = acs_on;
    }
  };
  if (known && row == cursor_row_) {
    if (column == 1) consider("\r");
    if (column > cursor_column_) {
      std::string forward;
      AppendControl(column - cursor_column_, 'C', forward);
      consider(forward);
      // Writing the cells in between again, when they are shown in the
      // current colours, is often shorter still.
      std::string rewrite;
      bool possible = pen_known_ && column <= kScreenColumns + 1;
      for (int c = cursor_column_; possible && c < column; ++c) {
        const size_t i = Index(c, row);
        possible = c <= kScreenColumns && known_[i] && PenOf(shown_[i].attribute) == pen_;
        if (possible) AppendGlyph(shown_[i].ch, rewrite_acs_on, rewrite);
        if (rewrite.size() >= best.size()) possible = false;
      }
      if (possible) consider(rewrite, rewrite_acs_on);
    } else {
      std::string back;
      AppendControl(cursor_column_ - column, 'D', back);
      consider(back);
      if (cursor_column_ - column == 1) consider("\b");
    }
  } else if (known && column == cursor_column_) {
    std::string vertical;
    if (row > cursor_row_) {
      AppendControl(row - cursor_row_, 'B', vertical);
    } else {
      AppendControl(cursor_row_ - row, 'A', vertical);
    }
    consider(vertical);
    // Output processing is off, so a line feed only moves down; the row
    // below exists, so it never scrolls.
    if (row == cursor_row_ + 1) consider("\n");
  } else if (known && column == 1 && row == cursor_row_ + 1) {
    consider("\r\n");
  }
  out += best;
  acs_on_ = best_acs_on;
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalRenderer::SetPen(const Pen& pen, std::string& out) {
  if (pen_known_ && pen == pen_) return;
  auto rendition_of = [this](const Pen& p) {
    Rendition r;
    if (traits_.colors < 8) {
      r.reverse = (p.background & 7) != 0;
      r.bold = p.text > 7;
      r.underline = !r.reverse && (p.text & 7) == 1;
    } else {
      r.text = ColorParameter(p.text, false, traits_);
      r.background = ColorParameter(p.background, true, traits_);
      r.bold = traits_.colors < 16 && !traits_.direct_color && p.text > 7;
    }
    r.blink = p.blink;
    return r;
  };
  const Rendition to = rendition_of(pen);
  std::string full = "0";
  if (to.bold) AddParameter("1", full);
  if (to.underline) AddParameter("4", full);
  if (to.blink) AddParameter("5", full);
  if (to.reverse) AddParameter("7", full);
  if (!to.text.empty()) AddParameter(to.text, full);
  if (!to.background.empty()) AddParameter(to.background, full);
  std::string params = full;
  if (pen_known_) {
    const Rendition from = rendition_of(pen_);
    std::string change;
    if (from.bold != to.bold) AddParameter(to.bold ? "1" : "22", change);
    if (from.underline != to.underline) AddParameter(to.underline ? "4" : "24", change);
    if (from.blink != to.blink) AddParameter(to.blink ? "5" : "25", change);
    if (from.reverse != to.reverse) AddParameter(to.reverse ? "7" : "27", change);
    if (from.text != to.text) AddParameter(to.text, change);
    if (from.background != to.background) AddParameter(to.background, change);
    if (change.size() < params.size()) params = change;
  }
  pen_ = pen;
  pen_known_ = true;
  if (params.empty()) return;   // two pens that look alike on this terminal
  Emit("\x1b[" + params + "m", out);
}

// `acs_on` is whether the alternate set is on, before and after.
void TerminalRenderer::AppendGlyph(uint8_t ch, bool& acs_on, std::string& out) const {
  if (traits_.utf8) {
    AppendUtf8(UnicodeOfPc(ch), out);
    return;
  }
  const char shown = acs_of_pc_[ch];
  if (shown != 0) {
    if (!acs_on) out += traits_.acs.enter;
    acs_on = true;
    out.push_back(shown);
    return;
  }
  if (acs_on) out += traits_.acs.leave;
  acs_on = false;
  out.push_back(AsciiOfPc(ch));
}

// Everything but a glyph goes out in the ordinary set: where the switch is
// a rendition, as on some consoles, a colour change would undo it.
void TerminalRenderer::Emit(std::string_view control, std::string& out) {
  if (acs_on_) out += traits_.acs.leave;
  acs_on_ = false;
  out += control;
}

std::string TerminalRenderer::Notice(int columns, int rows) {
  static constexpr std::string_view kWide[] = {"Please enlarge the window to 80x24."};
  static constexpr std::string_view kNarrow[] = {"Please", "enlarge", "the",
                                                 "window", "to",      "80x24."};
  std::string out = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
  const bool wide = columns >= static_cast<int>(kWide[0].size());
  const std::string_view* lines = wide ? kWide : kNarrow;
  const int count = wide ? 1 : static_cast<int>(std::size(kNarrow));
  notice_rows_ = std::max(std::min(count, rows), 0);
  for (int i = 0; i < count && i < rows; ++i) {
    out += "\x1b[";
    AppendNumber(i + 1, out);
    out += "H";
    out += lines[i].substr(0, static_cast<size_t>(std::max(columns, 0)));
  }
  return out;
}

}   // namespace quarnelbrook::detail
