#include "vt/terminal_renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/pc_palette.h"
#include "console/small_window_notice.h"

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

// Where a terminal of 8 or 16 colours has olive for its colour 3, a brown
// background is drawn red: the light texts that read on the PC's brown
// (yellow, white, light grey) do not on olive, and do on red (figures in
// docs/design.md). Brown text on it turns red too, to stay hidden as on the
// PC.
constexpr uint8_t kBrown = 6, kRed = 4;
bool DrawsBrownBackgroundRed(uint8_t background, const TerminalTraits& traits) {
  return background == kBrown && traits.colors < 256 && !traits.direct_color &&
         !traits.color3_is_brown;
}

void AddParameter(std::string_view p, std::string& params) {
  if (!params.empty()) params.push_back(';');
  params += p;
}

}   // namespace

TerminalRenderer::TerminalRenderer(TerminalTraits traits) : traits_(std::move(traits)) {
  shown_stamps_.fill(kUnknownRow);
  for (auto& row : blanks_) row[BackgroundOf(Cell{}.attribute)] = kScreenColumns;
  // A shell hands the terminal over in its own colours, with no rendition
  // on, and takes it back so (the session ends with a reset): the first
  // colour change needs no reset of its own.
  pen_known_ = true;
  if (traits_.colors >= 8) pen_ = Pen{kTerminalColor, kTerminalColor, false};
  const AlternateCharset& acs = traits_.acs;
  if (traits_.utf8 || acs.enter.empty() || acs.leave.empty()) return;
  for (const AcsGlyph& glyph : kAcsGlyphs) {
    for (const char* name = glyph.names; *name != '\0'; ++name) {
      const char acs_byte = acs.glyphs[static_cast<size_t>(*name)];
      if (acs_byte != 0) {
        acs_of_pc_[glyph.pc] = acs_byte;
        uses_acs_ = true;
        break;
      }
    }
  }
}

TerminalRenderer::Pen TerminalRenderer::PenOf(uint8_t attribute) {
  return Pen{TextColorOf(attribute), BackgroundOf(attribute), BlinkOf(attribute)};
}

// An erase shows only the background (and blink, which is kept as set):
// the text colour in force, or the terminal's own after a reset, serves.
TerminalRenderer::Pen TerminalRenderer::ErasePen(uint8_t attribute) const {
  if (traits_.colors < 8) return PenOf(attribute);
  return Pen{pen_known_ ? pen_.text : kTerminalColor, BackgroundOf(attribute), BlinkOf(attribute)};
}

// The pen to erase a run in: the text colour of the next glyph the row
// changes to, where there is one, so that it needs no change of its own.
TerminalRenderer::Pen TerminalRenderer::RunErasePen(const ScreenModel& screen, uint8_t attribute,
                                                    int column, int row) const {
  Pen pen = ErasePen(attribute);
  if (traits_.colors < 8) return pen;
  for (; column <= kScreenColumns; ++column) {
    const Cell& cell = screen.At(column, row);
    const size_t i = Index(column, row);
    if (IsBlank(cell) || (known_[i] && shown_[i] == cell)) continue;
    pen.text = TextColorOf(cell.attribute);
    break;
  }
  return pen;
}

// Whether writing `cell` again in the pen in force leaves it looking the
// same: a blank shows no text colour.
bool TerminalRenderer::ShowsInPen(const Cell& cell) const {
  if (PenOf(cell.attribute) == pen_) return true;
  return traits_.colors >= 8 && IsBlank(cell) && BackgroundOf(cell.attribute) == pen_.background &&
         BlinkOf(cell.attribute) == pen_.blink;
}

void TerminalRenderer::Invalidate() {
  known_.fill(false);
  shown_stamps_.fill(kUnknownRow);
  border_ = -1;
  cursor_column_ = 0;
  cursor_row_ = 0;
  if (drawn_) pen_known_ = false;   // else still the colours it was handed over in
  acs_enabled_ = false;             // the character sets may have been changed too
}

// What the terminal shows at `i` from now on, with the count of blanks the
// clean line is found by.
void TerminalRenderer::RecordShown(size_t i, const Cell& cell) {
  auto& blanks = blanks_[i / kScreenColumns];
  if (IsBlank(shown_[i])) --blanks[BackgroundOf(shown_[i].attribute)];
  if (IsBlank(cell)) ++blanks[BackgroundOf(cell.attribute)];
  shown_[i] = cell;
  known_[i] = true;
}

std::string TerminalRenderer::Render(const ScreenModel& screen, int columns, int rows) {
  return RenderUpdate(screen, columns, rows, true);
}

std::string TerminalRenderer::RenderUpdate(const ScreenModel& screen, int columns, int rows,
                                           bool place_cursor) {
  std::string out;
  const bool resized = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  if (columns < kMinTerminalColumns || rows < kMinTerminalRows) {
    if (!showing_notice_ || resized) {
      showing_notice_ = true;
      Invalidate();
      out = Notice(columns, rows);
      cursor_hidden_ = false;
      drawn_ = true;
    }
    return out;
  }
  if (showing_notice_ || resized) {
    showing_notice_ = false;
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
    // Each way is tried on one copy (a session's stack holds one) and the
    // shortest is then drawn for real.
    const uint8_t blank = MostCommonBlank(screen, shown_rows);
    const std::vector<Pen> pens = ErasePens(screen, blank, shown_rows);
    TerminalRenderer trial = *this;
    std::string bytes;
    trial.Draw(screen, shown_rows, place_cursor, bytes);
    size_t shortest = bytes.size();
    const Pen* erase_in = nullptr;
    for (const Pen& pen : pens) {
      trial = *this;
      bytes.clear();
      trial.EraseScreen(pen, blank, shown_rows, bytes);
      trial.Draw(screen, shown_rows, place_cursor, bytes);
      if (bytes.size() < shortest) {
        shortest = bytes.size();
        erase_in = &pen;
      }
    }
    if (erase_in != nullptr) EraseScreen(*erase_in, blank, shown_rows, out);
    Draw(screen, shown_rows, place_cursor, out);
  } else {
    Draw(screen, shown_rows, place_cursor, out);
  }
  if (!out.empty()) drawn_ = true;
  return out;
}

// The row of the clean line; one past the bottom: scroll. `cursor_row` is
// the model's cursor row where the terminal shows the cursor, else 0.
int TerminalRenderer::CleanLineRow(int cursor_row) const {
  if (showing_notice_) return notice_rows_ + 1;
  const int shown_rows = std::min(rows_, kScreenRows);
  // Blanks in the colour of most blanks are empty; any other cell shows.
  std::array<int, 16> blanks{};
  for (int r = 0; r < shown_rows; ++r) {
    for (size_t b = 0; b < blanks.size(); ++b) blanks[b] += blanks_[static_cast<size_t>(r)][b];
  }
  const auto empty =
      static_cast<size_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  int last_used = shown_rows;
  while (last_used > 0 && blanks_[static_cast<size_t>(last_used - 1)][empty] == kScreenColumns) {
    --last_used;
  }
  return std::max(last_used + 1, cursor_row);
}

std::string TerminalRenderer::ToCleanLine() const {
  if (!drawn_) return "";
  std::string out;
  if (uses_acs_) out += traits_.acs.leave;   // an update cut short may have left it on
  out += "\x1b[0m";
  const int row = CleanLineRow(cursor_hidden_ ? 0 : placed_cursor_row_);
  out += "\x1b[";
  AppendNumber(std::min(row, rows_), out);
  out += "H";
  if (row > rows_) out += "\n";   // output processing is still off: a line feed only
  out += "\x1b[J";
  return out;
}

std::string TerminalRenderer::RenderAndLeave(const ScreenModel& screen, int columns, int rows) {
  std::string out = RenderUpdate(screen, columns, rows, false);
  if (!drawn_) return out;
  out += "\x1b[0m";   // before the erase, and before a line feed that scrolls
  pen_known_ = false;
  const bool cursor_shown = !showing_notice_ && screen.cursor_y <= std::min(rows_, kScreenRows);
  const int row = CleanLineRow(cursor_shown ? screen.cursor_y : 0);
  bool acs_on = false;
  out += WayBetween({cursor_column_, cursor_row_}, {1, std::min(row, rows_)}, false, acs_on);
  if (row > rows_) out += "\n";
  out += "\x1b[J";
  cursor_column_ = 0;   // the terminal is the next program's now
  cursor_row_ = 0;
  return out;
}

void TerminalRenderer::Draw(const ScreenModel& screen, int shown_rows, bool place_cursor,
                            std::string& out) {
  for (int row = 1; row <= shown_rows; ++row) {
    uint64_t& shown_stamp = shown_stamps_[static_cast<size_t>(row - 1)];
    const uint64_t stamp = screen.row_stamps[static_cast<size_t>(row - 1)];
    if (shown_stamp == stamp) continue;
    RenderRow(screen, row, out);
    shown_stamp = stamp;
  }
  if ((columns_ > kScreenColumns || rows_ > kScreenRows) && border_ != screen.border_color) {
    PaintBorder(screen.border_color, shown_rows, out);
  }
  if (place_cursor) PlaceCursor(screen, shown_rows, out);
  PutControl("", out);   // each update leaves the terminal in its ordinary set
}

int TerminalRenderer::ChangedCells(const ScreenModel& screen, int shown_rows) const {
  int changed = 0;
  for (int row = 1; row <= shown_rows; ++row) {
    const size_t r = static_cast<size_t>(row - 1);
    if (shown_stamps_[r] == screen.row_stamps[r]) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t i = Index(column, row);
      if (!known_[i] || !(shown_[i] == screen.At(column, row))) ++changed;
    }
  }
  return changed;
}

// The colour of most of the screen's blanks: the one to erase in.
uint8_t TerminalRenderer::MostCommonBlank(const ScreenModel& screen, int shown_rows) {
  std::array<int, 256> count{};
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (IsBlank(cell)) ++count[cell.attribute];
    }
  }
  return static_cast<uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

// The pens to erase the whole screen in: the background alone, and with the
// text colour of the first glyph drawn after it, which then needs no change
// of its own.
std::vector<TerminalRenderer::Pen> TerminalRenderer::ErasePens(const ScreenModel& screen,
                                                               uint8_t attribute,
                                                               int shown_rows) const {
  std::vector<Pen> pens{ErasePen(attribute)};
  if (traits_.colors < 8) return pens;
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (IsBlank(cell)) continue;
      Pen with_text = pens.front();
      with_text.text = TextColorOf(cell.attribute);
      if (!(with_text == pens.front())) pens.push_back(with_text);
      return pens;
    }
  }
  return pens;
}

void TerminalRenderer::EraseScreen(const Pen& pen, uint8_t attribute, int shown_rows,
                                   std::string& out) {
  SetPen(pen, out);
  PutControl("\x1b[2J", out);
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      RecordShown(Index(column, row), Cell{' ', attribute});
    }
  }
  shown_stamps_.fill(kUnknownRow);
  border_ = traits_.colors < 8 ? 0 : BackgroundOf(attribute);   // the border area went with it
}

void TerminalRenderer::RenderRow(const ScreenModel& screen, int row, std::string& out) {
  const bool erases_runs = traits_.erase_runs && traits_.erase_in_color;
  int column = 1;
  while (column <= kScreenColumns) {
    const Cell& cell = screen.At(column, row);
    const size_t i = Index(column, row);
    if (known_[i] && shown_[i] == cell) {
      ++column;
      continue;
    }
    if (erases_runs && IsBlank(cell)) {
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
      // Erasing leaves the cursor where it is; to the end of the row when
      // the rest of it is this run and the terminal ends with the screen.
      const bool to_row_end = end == kScreenColumns && columns_ == kScreenColumns;
      std::string erase_bytes = "\x1b[K";
      if (!to_row_end) {
        erase_bytes.clear();
        AppendControl(last_changed - column + 1, 'X', erase_bytes);
      }
      // The bytes of each way. Spaces leave the cursor after the run, an
      // erase at its start: where more of the row follows, the way on to it
      // counts too.
      int write_cost = last_changed - column + 1;
      int erase_cost = static_cast<int>(erase_bytes.size());
      int next = last_changed + 1;
      while (next <= kScreenColumns && known_[Index(next, row)] &&
             shown_[Index(next, row)] == screen.At(next, row)) {
        ++next;
      }
      if (!to_row_end && next <= kScreenColumns) {
        bool acs_on = false;
        erase_cost +=
            static_cast<int>(WayBetween({column, row}, {next, row}, false, acs_on).size());
        write_cost += static_cast<int>(
            WayBetween({last_changed + 1, row}, {next, row}, false, acs_on).size());
      }
      if (erase_cost < write_cost) {
        const int last = to_row_end ? kScreenColumns : last_changed;
        MoveTo(column, row, out);
        SetPen(RunErasePen(screen, cell.attribute, last + 1, row), out);
        PutControl(erase_bytes, out);
        for (int c = column; c <= last; ++c) RecordShown(Index(c, row), Cell{' ', cell.attribute});
        column = last + 1;
        continue;
      }
    }
    MoveTo(column, row, out);
    SetPen(PenOf(cell.attribute), out);
    AppendGlyph(cell.ch, acs_on_, out);
    RecordShown(i, cell);
    // With auto-wrap off the cursor stays put in the last column.
    cursor_column_ = column < columns_ ? column + 1 : 0;
    ++column;
  }
}

void TerminalRenderer::PaintBorder(uint8_t color, int shown_rows, std::string& out) {
  const Pen pen{7, static_cast<uint8_t>(traits_.colors < 8 ? 0 : color), false};
  auto fill = [&](int width) {
    SetPen(pen, out);
    if (traits_.erase_in_color) {
      PutControl("\x1b[K", out);
    } else {
      PutControl(std::string(static_cast<size_t>(width), ' '), out);
      cursor_column_ = 0;
    }
  };
  if (columns_ > kScreenColumns) {
    for (int row = 1; row <= shown_rows; ++row) {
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

void TerminalRenderer::PlaceCursor(const ScreenModel& screen, int shown_rows, std::string& out) {
  if (screen.cursor_y > shown_rows) {   // on row 25 of a 24-row terminal
    if (!cursor_hidden_) PutControl("\x1b[?25l", out);
    cursor_hidden_ = true;
    return;
  }
  MoveTo(screen.cursor_x, screen.cursor_y, out);
  placed_cursor_row_ = screen.cursor_y;
  if (cursor_hidden_) PutControl("\x1b[?25h", out);
  cursor_hidden_ = false;
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  PutControl("", out);   // a move starts in the ordinary set
  bool acs_on = false;
  out += WayBetween({cursor_column_, cursor_row_}, {column, row}, true, acs_on);
  acs_on_ = acs_on;
  cursor_column_ = column;
  cursor_row_ = row;
}

// The shortest bytes along a row from column `from` (0: unknown) to `to`:
// CR, BS, the relative and the column moves, or, with `rewrite`, the cells
// in between written again where they show in the current colours.
// `acs_on` tells whether they leave the alternate set on.
std::string TerminalRenderer::WayAlongRow(int from, int to, int row, bool rewrite,
                                          bool& acs_on) const {
  acs_on = false;
  if (from == to) return "";
  std::string best;
  auto consider = [&](std::string candidate, bool leaves_acs_on = false) {
    if (best.empty() || candidate.size() < best.size()) {
      best = std::move(candidate);
      acs_on = leaves_acs_on;
    }
  };
  if (to == 1) consider("\r");
  if (from != 0 && to > from) {
    std::string relative;
    AppendControl(to - from, 'C', relative);
    consider(relative);
    std::string again;
    bool again_acs_on = false;
    bool possible = rewrite && pen_known_ && to <= kScreenColumns + 1;
    for (int c = from; possible && c < to; ++c) {
      const size_t i = Index(c, row);
      possible = c <= kScreenColumns && known_[i] && ShowsInPen(shown_[i]);
      if (possible) AppendGlyph(shown_[i].ch, again_acs_on, again);
      if (again.size() >= best.size()) possible = false;
    }
    if (possible) consider(again, again_acs_on);
  } else if (from != 0) {
    if (from - to <= 3) consider(std::string(static_cast<size_t>(from - to), '\b'));
    std::string relative;
    AppendControl(from - to, 'D', relative);
    consider(relative);
  }
  std::string column;
  AppendControl(to, 'G', column);
  consider(column);
  return best;
}

// The shortest way from one cell to another: the absolute move, or a way to
// the row (a line feed or more, CR LF, the relative and the row moves) and
// then the shortest way along it. Output processing is off, so a line feed
// only moves down; the target row exists, so it never scrolls.
std::string TerminalRenderer::WayBetween(Place from, Place to, bool rewrite, bool& acs_on) const {
  acs_on = false;
  if (from.column == to.column && from.row == to.row && from.column != 0) return "";
  std::string best = "\x1b[";
  if (to.row != 1 || to.column != 1) AppendNumber(to.row, best);
  if (to.column != 1) {
    best.push_back(';');
    AppendNumber(to.column, best);
  }
  best.push_back('H');
  if (from.row == 0) return best;
  auto consider = [&](std::string way, int column) {
    if (way.size() >= best.size()) return;
    bool leaves_acs_on = false;
    way += WayAlongRow(column, to.column, to.row, rewrite, leaves_acs_on);
    if (way.size() < best.size()) {
      best = std::move(way);
      acs_on = leaves_acs_on;
    }
  };
  const int down = to.row - from.row;
  if (down == 0) {
    consider("", from.column);
    return best;
  }
  std::string vertical;
  AppendControl(down > 0 ? down : -down, down > 0 ? 'B' : 'A', vertical);
  consider(vertical, from.column);
  std::string row_move;
  AppendControl(to.row, 'd', row_move);
  consider(row_move, from.column);
  if (down > 0 && down <= 4) {
    const std::string feeds(static_cast<size_t>(down), '\n');
    consider("\r" + feeds, 1);
    consider(feeds, from.column);
  }
  return best;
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
      const bool red = DrawsBrownBackgroundRed(p.background, traits_);
      r.text = ColorParameter(red && p.text == kBrown ? kRed : p.text, false, traits_);
      r.background = ColorParameter(red ? kRed : p.background, true, traits_);
      r.bold = traits_.colors < 16 && !traits_.direct_color && p.text > 7;
    }
    if (p.text == kTerminalColor) {
      r.text.clear();
      r.bold = false;
    }
    if (p.background == kTerminalColor) r.background.clear();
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
    if (from.text != to.text) AddParameter(to.text.empty() ? "39" : to.text, change);
    if (from.background != to.background) {
      AddParameter(to.background.empty() ? "49" : to.background, change);
    }
    if (change.size() < params.size()) params = change;
  }
  pen_ = pen;
  pen_known_ = true;
  if (params.empty()) return;   // two pens that look alike on this terminal
  PutControl("\x1b[" + params + "m", out);
}

// `acs_on` is whether the alternate set is on, before and after.
void TerminalRenderer::AppendGlyph(uint8_t ch, bool& acs_on, std::string& out) const {
  if (traits_.utf8) {
    AppendUtf8(UnicodeOfPc(ch), out);
    return;
  }
  const char acs_byte = acs_of_pc_[ch];
  if (acs_byte != 0) {
    if (!acs_on) out += traits_.acs.enter;
    acs_on = true;
    out.push_back(acs_byte);
    return;
  }
  if (acs_on) out += traits_.acs.leave;
  acs_on = false;
  out.push_back(AsciiOfPc(ch));
}

// Everything but a glyph goes out in the ordinary set: where the switch is
// a rendition, as on some consoles, a colour change would undo it.
void TerminalRenderer::PutControl(std::string_view control, std::string& out) {
  if (acs_on_) out += traits_.acs.leave;
  acs_on_ = false;
  out += control;
}

std::string TerminalRenderer::Notice(int columns, int rows) {
  std::string out = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
  const std::vector<std::string> lines = SmallWindowNotice(kMinTerminalRows, columns, rows);
  notice_rows_ = static_cast<int>(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    out += "\x1b[";
    AppendNumber(static_cast<int>(i) + 1, out);
    out += "H";
    out += lines[i];
  }
  return out;
}

}   // namespace quarnelbrook::detail
