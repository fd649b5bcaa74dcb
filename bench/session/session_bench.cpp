// The demonstration program beside dialog, measured from the far side of a
// pseudo-terminal: bytes sent for each kind of change against the least that
// could show it, key latency, the lone Esc, start-up time and peak memory.
// It prints figures and checks only that each session reached the screens
// it expects (a session that went astray measures nothing).
//
//   session_bench [--uidemo PATH] [--dialog PATH] [--baseline PATH [--cpu-only]]
//                 [--svg FILE] [--verbose]
//
// --baseline names another uidemo (bench/session/build_baseline.sh builds
// one from an earlier commit): the CPU time per key of both is measured in
// the same run, in turns; --cpu-only measures only that.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pty_program.h"

namespace {

enum Kind { kType, kMove, kField, kScreen, kOther, kKinds };

constexpr const char* kKindNames[kKinds] = {
    "character typed into a field", "cursor move inside a field",
    "field change (Enter / Down / answer)", "new screen drawn", "other keys"};

// One key of a script. Names in angle brackets are keys the emulator
// spells ("<Left>"); anything else is written as it stands.
struct Step {
  std::string key;
  Kind kind;
  std::string expect = {};   // text on the screen once the key is handled
};

struct Options {
  std::string uidemo = UIDEMO_PATH;
  std::string dialog = "/usr/bin/dialog";
  std::string svg;
  std::string baseline;   // an earlier uidemo, for the CPU per key beside it
  bool verbose = false;
  bool cpu_only = false;   // only the CPU per key beside the baseline
};
Options options;

// ---- the least bytes that could show a change ----------------------------
//
// The fewest bytes in the renderer's own terms that take the terminal from
// one screen to the next: the changed cells in screen order, each reached by
// the shortest of the same cursor moves (absolute; line feeds, CR LF, up,
// down or to a row, then CR, BS, back, forward, to a column, or the cells
// in between written again in the colours in force), each in its colours
// by the shorter of the same two colour changes (only what changed, or all
// of it after a reset), blanks written or erased (n characters, to the end
// of the row, everything below) whichever path is shortest over the whole
// update, the whole screen erased first where that is shorter, and the
// cursor and colours left as the program leaves them.

int Utf8Length(uint32_t ch) {
  return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

int Digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

// ESC [ n X with n left out for 1.
int ControlCost(int n) {
  return 3 + (n == 1 ? 0 : Digits(n));
}

constexpr int kImpossible = 1 << 20;

// The colour of a cell or pen of a terminal whose state is lost: every
// cell differs from what is to be shown, and the pen needs a reset.
constexpr uint32_t kUnknownColour = 0xFFFFFFFE;

// Along a row from column `from` to `to`; `rewrite` is the cost of writing
// the cells in between again.
int AlongCost(int from, int to, int rewrite) {
  if (from == to) return 0;
  int best = ControlCost(to);   // to a column
  if (to == 1) best = std::min(best, 1);
  if (to > from) best = std::min({best, ControlCost(to - from), rewrite});
  if (to < from) best = std::min({best, from - to, ControlCost(from - to)});   // BS or back
  return best;
}

// `rewrite(column)` is the cost of writing the cells from `column` up to the
// target again, kImpossible where they are not in the colours in force.
template <class Rewrite>
int MoveCost(int from_c, int from_r, int to_c, int to_r, Rewrite rewrite) {
  if (from_c == to_c && from_r == to_r) return 0;
  int best = 3 + (to_r == 1 && to_c == 1 ? 0 : Digits(to_r)) + (to_c == 1 ? 0 : 1 + Digits(to_c));
  if (from_r == 0) return best;   // the cursor unknown
  auto along = [&](int way, int column) {
    best = std::min(best, way + AlongCost(column, to_c, rewrite(column)));
  };
  const int down = to_r - from_r;
  if (down == 0) {
    along(0, from_c);
    return best;
  }
  along(ControlCost(std::abs(down)), from_c);   // up or down
  along(ControlCost(to_r), from_c);             // to the row
  if (down > 0) {
    along(down, from_c);   // line feeds
    along(1 + down, 1);    // CR and line feeds
  }
  return best;
}

bool IsBlank(const ShownCell& cell) {
  return cell.ch == ' ';
}

bool SameColours(const ShownCell& a, const ShownCell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.attrs == b.attrs;
}

// Whether `cell` written in `pen` looks as it is: a blank that shows no
// text colour looks alike in any.
bool ShowsIn(const ShownCell& cell, const ShownCell& pen) {
  if (cell.fg != kAnyColour) return SameColours(cell, pen);
  return cell.bg == pen.bg && cell.attrs == (pen.attrs & ~kShownOnlyOnText);
}

// `blank` in a pen that keeps the text colour and text renditions of `text`
// (the terminal's own after a reset where those are unknown).
ShownCell WithTextOf(const ShownCell& blank, const ShownCell& text) {
  ShownCell pen = blank;
  pen.fg = text.fg == kUnknownColour ? 0x1000000 : text.fg;
  pen.attrs = static_cast<uint8_t>(blank.attrs | (text.attrs & kShownOnlyOnText));
  return pen;
}

bool IsDefaultColour(uint32_t packed) {
  return packed == 0x1000000 || packed == 0x2000000;
}

std::string ColourParameter(uint32_t packed, bool background) {
  if (IsDefaultColour(packed)) return background ? "49" : "39";
  if (packed >> 24 == 3) {
    const uint32_t index = packed & 0xFF;
    if (index < 8) return (background ? "4" : "3") + std::to_string(index);
    if (index < 16) return (background ? "10" : "9") + std::to_string(index - 8);
    return (background ? "48;5;" : "38;5;") + std::to_string(index);
  }
  return std::string(background ? "48;2;" : "38;2;") + std::to_string(packed >> 16 & 0xFF) + ";" +
         std::to_string(packed >> 8 & 0xFF) + ";" + std::to_string(packed & 0xFF);
}

// The colour change from one pen to another: 0 when alike, else the shorter
// of the parameters that changed and a reset with those that are not the
// default.
int PenCost(const ShownCell& from, const ShownCell& to) {
  if (SameColours(from, to)) return 0;
  struct Rendition {
    uint8_t bit;
    const char *on, *off;
  };
  constexpr Rendition kRenditions[] = {
      {1, "1", "22"}, {2, "4", "24"}, {8, "5", "25"}, {16, "7", "27"}, {32, "3", "23"}};
  std::string full = "0", change;
  auto add = [](std::string& params, const std::string& p) {
    if (!params.empty()) params.push_back(';');
    params += p;
  };
  for (const Rendition& r : kRenditions) {
    if (to.attrs & r.bit) add(full, r.on);
    if ((to.attrs ^ from.attrs) & r.bit) add(change, to.attrs & r.bit ? r.on : r.off);
  }
  if (!IsDefaultColour(to.fg)) add(full, ColourParameter(to.fg, false));
  if (!IsDefaultColour(to.bg)) add(full, ColourParameter(to.bg, true));
  if (to.fg != from.fg) add(change, ColourParameter(to.fg, false));
  if (to.bg != from.bg) add(change, ColourParameter(to.bg, true));
  if (from.fg == kUnknownColour) return 3 + static_cast<int>(full.size());
  return 3 + static_cast<int>(std::min(full.size(), change.size()));
}

struct Change {
  int cells = 0;
  int least = 0;
};

Change Incremental(const Snapshot& before, const Snapshot& after, int columns, int rows) {
  auto at = [&](const Snapshot& s, int column, int row) -> const ShownCell& {
    return s.cells[static_cast<size_t>((row - 1) * columns + column - 1)];
  };
  // What changed, in screen order: single characters, and runs of blanks
  // in one colour.
  struct Item {
    int column, row, end;   // end: the last column
    bool blank;
    ShownCell pen;
  };
  std::vector<Item> items;
  Change change;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ShownCell& cell = at(after, column, row);
      if (at(before, column, row) == cell) continue;
      Item item{column, row, column, IsBlank(cell), cell};
      while (item.blank && item.end < columns && !(at(before, item.end + 1, row) == cell) &&
             at(after, item.end + 1, row) == cell) {
        ++item.end;
      }
      change.cells += item.end - column + 1;
      column = item.end;
      items.push_back(item);
    }
  }
  // Whether the cells from `column` to `end` of `row` are blanks in `pen`.
  auto blanks_in = [&](const ShownCell& pen, int column, int end, int row) {
    for (int c = column; c <= end; ++c) {
      if (!(at(after, c, row) == pen)) return false;
    }
    return true;
  };
  // Paths by the cursor and the pen they leave: the least cost so far for
  // each.
  struct Place {
    int column, row;
    ShownCell pen;
    int cost;
  };
  const size_t n = items.size();
  std::vector<std::vector<Place>> paths(n + 1);
  paths[0].push_back({before.cursor_column, before.cursor_row, before.pen, 0});
  auto reach = [&](size_t i, int column, int row, const ShownCell& pen, int cost) {
    for (Place& p : paths[i]) {
      if (p.column == column && p.row == row && SameColours(p.pen, pen)) {
        p.cost = std::min(p.cost, cost);
        return;
      }
    }
    paths[i].push_back({column, row, pen, cost});
  };
  // The pens item `i` can be drawn in after `from`: its own, or for a blank
  // that shows no text colour, the text colour in force, the terminal's own
  // or that of the next glyph.
  auto pens_for = [&](size_t i, const ShownCell& from) {
    std::vector<ShownCell> pens;
    const Item& item = items[i];
    if (item.pen.fg != kAnyColour) return std::vector<ShownCell>{item.pen};
    auto add = [&pens](const ShownCell& pen) {
      for (const ShownCell& p : pens) {
        if (SameColours(p, pen)) return;
      }
      pens.push_back(pen);
    };
    add(WithTextOf(item.pen, from));
    add(WithTextOf(item.pen, ShownCell{' ', 0x1000000, 0x2000000, 0}));
    for (size_t j = i + 1; j < n; ++j) {
      if (items[j].pen.fg == kAnyColour) continue;
      add(WithTextOf(item.pen, items[j].pen));
      break;
    }
    return pens;
  };
  // The cost of reaching (to_column, row) from a column to its left by
  // writing the cells between again, in `pen`; impossible where one of them
  // would look otherwise.
  auto rewrite_to = [&](int to_column, int row, const ShownCell& pen) {
    return [&, to_column, row](int column) {
      int cost = 0;
      for (int c = column; c < to_column; ++c) {
        const ShownCell& cell = at(after, c, row);
        if (!ShowsIn(cell, pen)) return kImpossible;
        cost += Utf8Length(cell.ch);
      }
      return cost;
    };
  };
  // Where writing or erasing an item can leave the cursor, and what that
  // costs beyond the way to the item: the same from every place.
  struct Way {
    size_t next;   // the first item still to do
    int column, cost;
  };
  std::vector<Way> ways;
  for (size_t i = 0; i < n; ++i) {
    const Item& item = items[i];
    ways.clear();
    if (!item.blank) {
      ways.push_back({i + 1, std::min(item.column + 1, columns), Utf8Length(item.pen.ch)});
    } else {
      ways.push_back({i + 1, std::min(item.end + 1, columns), item.end - item.column + 1});
      // Erased over this run and the runs after it the blanks between join.
      for (size_t j = i; j < n && items[j].row == item.row && items[j].blank &&
                         blanks_in(item.pen, item.column, items[j].end, item.row);
           ++j) {
        ways.push_back({j + 1, item.column, ControlCost(items[j].end - item.column + 1)});
      }
      if (blanks_in(item.pen, item.column, columns, item.row)) {
        size_t next = i;
        while (next < n && items[next].row == item.row) ++next;
        ways.push_back({next, item.column, 3});
      }
      bool rest_blank = true;
      for (int row = item.row; row <= rows && rest_blank; ++row) {
        rest_blank = blanks_in(item.pen, row == item.row ? item.column : 1, columns, row);
      }
      if (rest_blank) ways.push_back({n, item.column, 3});
    }
    for (const Place& from : paths[i]) {
      const int moved = from.cost + MoveCost(from.column, from.row, item.column, item.row,
                                             rewrite_to(item.column, item.row, from.pen));
      for (const ShownCell& pen : pens_for(i, from.pen)) {
        const int start = moved + PenCost(from.pen, pen);
        for (const Way& way : ways) reach(way.next, way.column, item.row, pen, start + way.cost);
      }
    }
  }
  change.least = kImpossible;
  for (const Place& p : paths[n]) {
    change.least = std::min(
        change.least, p.cost + MoveCost(p.column, p.row, after.cursor_column, after.cursor_row,
                                        rewrite_to(after.cursor_column, after.cursor_row, p.pen)));
  }
  return change;
}

// The shorter of the change as it stands and erasing the whole screen first
// in the colours of some of its blanks, with any text colour of its glyphs
// or the one in force.
Change LeastBytes(const Snapshot& before, const Snapshot& after, int columns, int rows) {
  Change change = Incremental(before, after, columns, rows);
  std::map<ShownCell, int, bool (*)(const ShownCell&, const ShownCell&)> blanks(
      [](const ShownCell& a, const ShownCell& b) {
        return std::tie(a.fg, a.bg, a.attrs) < std::tie(b.fg, b.bg, b.attrs);
      });
  std::vector<ShownCell> texts{before.pen};
  for (const ShownCell& cell : after.cells) {
    if (IsBlank(cell)) ++blanks[cell];
    if (cell.fg == kAnyColour) continue;
    const bool known = std::any_of(texts.begin(), texts.end(), [&](const ShownCell& t) {
      return t.fg == cell.fg && (t.attrs & kShownOnlyOnText) == (cell.attrs & kShownOnlyOnText);
    });
    if (!known) texts.push_back(cell);
  }
  for (const auto& [blank, count] : blanks) {
    if (count < columns) continue;   // erasing in these colours would save little
    Snapshot erased = before;
    for (ShownCell& cell : erased.cells) cell = blank;
    for (const ShownCell& text : texts) {
      erased.pen = blank.fg == kAnyColour ? WithTextOf(blank, text) : blank;
      const int from_erased = PenCost(before.pen, erased.pen) + 4 +   // ESC [ 2 J
                              Incremental(erased, after, columns, rows).least;
      change.least = std::min(change.least, from_erased);
      if (blank.fg != kAnyColour) break;
    }
  }
  return change;
}

// ---- sessions --------------------------------------------------------------

struct Tally {
  int events = 0;
  long bytes = 0;
  long least = 0;
  double PerEvent() const { return events ? static_cast<double>(bytes) / events : 0; }
  double LeastPerEvent() const { return events ? static_cast<double>(least) / events : 0; }
};

struct SessionFigures {
  Tally kinds[kKinds];
  long total_bytes = 0;
  long session_least = 0;   // the least of every update, the mode changes as sent
  long redraw_bytes = 0;    // the whole screen again, after a resize
  long redraw_least = 0;
  long peak_rss_kib = 0;
  int typed_keys = 0;
};

// The directories in use, so that a run that stops early removes them too.
std::vector<std::string> temp_dirs;

void RemoveTempDirs() {
  for (const std::string& dir : temp_dirs) std::filesystem::remove_all(dir);
  temp_dirs.clear();
}

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/session_bench.XXXXXX";
    if (mkdtemp(name) == nullptr) std::exit(2);
    path = name;
    temp_dirs.push_back(path);
  }
  ~TempDir() {
    std::filesystem::remove_all(path);
    std::erase(temp_dirs, path);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

std::vector<std::string> Environment(const TempDir& dir) {
  return {"TERM=xterm-256color", "LANG=C.UTF-8",     "LC_ALL=C.UTF-8",
          "PATH=/usr/bin:/bin",  "HOME=" + dir.path, "DIALOGRC=" + dir.path + "/dialogrc"};
}

[[noreturn]] void Astray(const PtyProgram& p, const std::string& what) {
  std::fprintf(stderr, "session went astray: %s\n%s", what.c_str(), p.ScreenText().c_str());
  RemoveTempDirs();
  std::exit(1);
}

void Press(PtyProgram& p, const std::string& key) {
  if (key.size() > 2 && key.front() == '<' && key.back() == '>') {
    p.PressKey(std::string_view(key).substr(1, key.size() - 2));
  } else {
    p.Type(key);
  }
}

// The bytes of the private mode changes in `sent` (ESC [ ? ... h or l:
// auto-wrap, the cursor shown, bracketed paste), which no screen shows and
// the least counts as they are.
long ModeBytes(std::string_view sent) {
  long bytes = 0;
  for (size_t i = sent.find("\x1b[?"); i != std::string_view::npos;
       i = sent.find("\x1b[?", i + 1)) {
    const size_t end = sent.find_first_not_of("0123456789;", i + 3);
    if (end != std::string_view::npos && (sent[end] == 'h' || sent[end] == 'l')) {
      bytes += static_cast<long>(end + 1 - i);
    }
  }
  return bytes;
}

// Output as text: Esc as \e, other controls as ^X; long output cut short.
std::string Escaped(std::string_view sent) {
  std::string shown;
  for (unsigned char ch : sent) {
    if (ch == 0x1b) {
      shown += "\\e";
    } else if (ch < 32) {
      shown += "^" + std::string(1, static_cast<char>(ch + 64));
    } else {
      shown.push_back(static_cast<char>(ch));
    }
  }
  if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
  return shown;
}

// A terminal as it starts: blank, in its own colours.
Snapshot FreshTerminal(int columns, int rows) {
  Snapshot s;
  s.pen = ShownCell{' ', 0x1000000, 0x2000000, 0};
  s.cells.assign(static_cast<size_t>(columns * rows), ShownCell{' ', kAnyColour, 0x2000000, 0});
  return s;
}

// Adds the least for what the program sent since `before` to the session's.
Change AddUpdate(const Snapshot& before, PtyProgram& p, SessionFigures& f, std::string* sent) {
  const std::string recent = p.TakeRecent();
  Change change = LeastBytes(before, p.Snap(), p.Columns(), p.Rows());
  change.least += static_cast<int>(ModeBytes(recent));
  f.session_least += change.least;
  if (sent != nullptr) {
    *sent = recent;
  } else if (options.verbose) {
    std::printf("  (no key) %5zu bytes, %4d cells, least %4d  %s\n", recent.size(), change.cells,
                change.least, Escaped(recent).c_str());
  }
  return change;
}

constexpr int64_t kFirstByteUs = 1000000;
constexpr int64_t kQuietUs = 30000;

// Waits up to `max_us` for `text`, then for the screen to settle.
void AwaitScreen(PtyProgram& p, std::string_view text, int64_t max_us, const char* astray) {
  if (p.WaitForText(text, max_us) < 0) Astray(p, astray);
  p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
}

// Brings uidemo from its start to the first text field, for the keys of
// the latency cycle; `slow` stretches the waits (10 for a loaded
// machine or valgrind).
void ToTheFirstField(PtyProgram& p, int64_t slow = 1) {
  AwaitScreen(p, "Quarnelbrook", 3000000 * slow, "no title screen");
  p.Type(" ");
  AwaitScreen(p, "MAIN MENU", 2000000 * slow, "no menu");
  p.Type("2\r");
  AwaitScreen(p, "SCREEN 1", 2000000 * slow, "no screen 1");
}

// Runs the steps, each until the output is quiet, and adds up what each
// kind of key cost.
void RunSteps(PtyProgram& p, const std::vector<Step>& steps, SessionFigures& f) {
  for (const Step& step : steps) {
    const Snapshot before = p.Snap();
    p.TakeRecent();
    Press(p, step.key);
    size_t bytes = p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
    if (!step.expect.empty()) {
      const size_t so_far = p.TotalBytes();
      if (p.WaitForText(step.expect, 2000000) < 0) {
        Astray(p, "no \"" + step.expect + "\" after key " + step.key);
      }
      bytes += p.TotalBytes() - so_far;
    }
    std::string sent;
    const Change change = AddUpdate(before, p, f, &sent);
    Tally& t = f.kinds[step.kind];
    ++t.events;
    t.bytes += static_cast<long>(bytes);
    t.least += change.least;
    if (step.kind == kType) ++f.typed_keys;
    if (options.verbose) {
      const std::string shown = Escaped(sent);
      std::printf("  %-8s %-6s %5zu bytes, %4d cells, least %4d  %s\n",
                  step.key == "\r"     ? "Enter"
                  : step.key == "\x1b" ? "Esc"
                                       : step.key.c_str(),
                  std::string(kKindNames[step.kind]).substr(0, 6).c_str(), bytes, change.cells,
                  change.least, shown.c_str());
    }
  }
}

// A terminal whose state a program cannot know: after a resize or a
// return from a stop its contents, cursor and colours may be anything.
Snapshot LostTerminal(int columns, int rows) {
  Snapshot s = FreshTerminal(columns, rows);
  s.cursor_column = 0;
  s.cursor_row = 0;
  s.pen.fg = kUnknownColour;
  for (ShownCell& cell : s.cells) cell.fg = kUnknownColour;
  return s;
}

// The terminal's contents lost and drawn again: a resize away and back.
// Each drawing starts from a terminal whose state is unknown.
void MeasureRedraw(PtyProgram& p, SessionFigures& f) {
  p.TakeRecent();
  p.Resize(p.Columns() + 1, p.Rows());
  p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
  AddUpdate(LostTerminal(p.Columns(), p.Rows()), p, f, nullptr);
  p.Resize(p.Columns() - 1, p.Rows());
  f.redraw_bytes = static_cast<long>(p.ReadUntilQuiet(kFirstByteUs, kQuietUs));
  f.redraw_least = AddUpdate(LostTerminal(p.Columns(), p.Rows()), p, f, nullptr).least;
}

void TypeText(std::vector<Step>& steps, std::string_view text) {
  for (char c : text) steps.push_back({std::string(1, c), kType});
}

// A text, a few cursor moves inside it, then Enter.
void TextField(std::vector<Step>& steps, std::string_view text, bool moves) {
  TypeText(steps, text);
  if (moves) {
    for (const char* key : {"<Left>", "<Left>", "<Left>", "<Right>", "<Right>", "<Home>", "<End>"})
      steps.push_back({key, kMove});
  }
}

struct Texts {
  std::vector<std::string> strings = {"John",   "Smith", "12 High Street", "Flat 3",
                                      "Dayton", "OH",    "45402"};
  std::vector<std::string> integers = {"1234", "-56", "789"};
  std::vector<std::string> reals = {"1.5", "2.25", "3"};
  std::vector<std::string> answers = {"Y", "N", "Y", "N"};
  std::vector<std::string> dates = {"12251990", "12251989"};
  std::vector<std::string> colors = {"1", "14"};
} texts;

SessionFigures UidemoSession() {
  TempDir dir;
  SessionFigures f;
  PtyProgram p({options.uidemo}, Environment(dir), dir.path);
  AwaitScreen(p, "Quarnelbrook", 3000000, "no title screen");
  AddUpdate(FreshTerminal(p.Columns(), p.Rows()), p, f, nullptr);

  std::vector<Step> steps = {{" ", kScreen, "MAIN MENU"}, {"2", kType}};
  steps.push_back({"\r", kScreen, "SCREEN 1 -- STRINGS"});
  RunSteps(p, steps, f);
  steps.clear();
  MeasureRedraw(p, f);

  for (size_t i = 0; i < texts.strings.size(); ++i) {
    TextField(steps, texts.strings[i], i == 0 || i == 2);
    steps.push_back({"\r", i + 1 < texts.strings.size() ? kField : kScreen});
  }
  steps.back().expect = "SCREEN 2 -- INTEGERS";
  for (const std::string& value : texts.integers) {
    TextField(steps, value, false);
    steps.push_back({"\r", kField});
  }
  steps.push_back({" ", kScreen, "SCREEN 3 -- REALS"});
  for (const std::string& value : texts.reals) {
    TextField(steps, value, false);
    steps.push_back({"\r", kField});
  }
  steps.push_back({" ", kScreen, "SCREEN 4 -- BOOLEANS"});
  for (const std::string& answer : texts.answers) steps.push_back({answer, kField});
  steps.push_back({" ", kScreen, "Do it again?"});
  steps.push_back({"N", kScreen, "MAIN MENU"});

  steps.push_back({"3", kType});
  steps.push_back({"\r", kScreen, "Enter two dates"});
  for (const std::string& date : texts.dates) {
    TextField(steps, date, false);
    steps.push_back({"\r", kField});
  }
  steps.back().expect = "between the two dates";
  steps.push_back({"\x1b", kScreen, "MAIN MENU"});

  steps.push_back({"4", kType});
  steps.push_back({"\r", kScreen, "CHANGE COLORS"});
  TextField(steps, texts.colors[0], false);
  steps.push_back({"\r", kField});
  steps.push_back({"\x7f", kOther});   // the field holds the colour in force
  TextField(steps, texts.colors[1], false);
  steps.push_back({"\r", kScreen, "Is this OK?"});
  steps.push_back({"Y", kScreen, "MAIN MENU"});
  steps.push_back({"\x1b", kOther, "QUIT NOW? (Y/N)"});
  steps.push_back({"Y", kScreen, "Thank you for trying"});
  RunSteps(p, steps, f);

  rusage usage{};
  const Snapshot last = p.Snap();
  if (!p.WaitExit(3000000, &usage)) Astray(p, "uidemo did not end");
  AddUpdate(last, p, f, nullptr);   // whatever came after the last key's update
  f.session_least += 4;             // the terminal's own colours given back: ESC [ 0 m
  f.total_bytes = static_cast<long>(p.TotalBytes());
  f.peak_rss_kib = usage.ru_maxrss;
  if (!std::filesystem::exists(dir.path + "/IO23.CFG")) Astray(p, "colours were not saved");
  return f;
}

// dialog --form for one screen of the demonstration: the same labels,
// field sizes and typed texts; Down between fields, Enter to finish.
struct DialogForm {
  std::string title;
  std::vector<std::pair<std::string, int>> fields;   // label, length
  std::vector<std::string> values;
  bool moves = false;   // the demonstration's cursor moves on fields 0 and 2
};

std::vector<std::string> DialogArgs(const DialogForm& form) {
  std::vector<std::string> args = {
      options.dialog, "--output-fd", "1",  "--form",
      form.title,     "20",          "60", std::to_string(form.fields.size())};
  int row = 1;
  for (const auto& [label, length] : form.fields) {
    args.insert(args.end(), {label, std::to_string(row), "1", "", std::to_string(row), "15",
                             std::to_string(length + 1), std::to_string(length)});
    ++row;
  }
  return args;
}

void DialogSessions(SessionFigures& f) {
  const std::vector<DialogForm> forms = {
      {"SCREEN 1 -- STRINGS",
       {{"First name:", 15},
        {"Last name:", 10},
        {"Address 1:", 15},
        {"Address 2:", 15},
        {"City:", 15},
        {"State:", 2},
        {"Zip:", 5}},
       texts.strings,
       true},
      {"SCREEN 2 -- INTEGERS", {{"==>", 4}, {"==>", 4}, {"==>", 4}}, texts.integers},
      {"SCREEN 3 -- REALS", {{"==>", 11}, {"==>", 11}, {"==>", 11}}, texts.reals},
      {"SCREEN 4 -- BOOLEANS", {{"1 -", 1}, {"2 -", 1}, {"3 -", 1}, {"Lying?", 1}}, texts.answers},
      {"Enter two dates", {{"DATE 1", 10}, {"DATE 2", 10}}, texts.dates},
      {"CHANGE COLORS", {{"Background color (0-7):", 1}, {"Text color (0-15):", 2}}, texts.colors},
  };
  bool redraw_measured = false;
  for (const DialogForm& form : forms) {
    TempDir dir;
    std::ofstream(dir.path + "/dialogrc").close();
    PtyProgram p(DialogArgs(form), Environment(dir), dir.path);
    if (p.WaitForText(form.title, 3000000) < 0) Astray(p, "no dialog form");
    Snapshot blank;
    blank.cells.assign(static_cast<size_t>(p.Columns() * p.Rows()), ShownCell{});
    Tally& screen = f.kinds[kScreen];
    ++screen.events;
    // Everything from the start, set-up sequences included.
    p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
    screen.bytes += static_cast<long>(p.TotalBytes());
    screen.least += LeastBytes(blank, p.Snap(), p.Columns(), p.Rows()).least;
    if (!redraw_measured) {
      MeasureRedraw(p, f);
      redraw_measured = true;
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < form.values.size(); ++i) {
      TextField(steps, form.values[i], form.moves && (i == 0 || i == 2));
      if (i + 1 < form.values.size()) steps.push_back({"<Down>", kField});
    }
    RunSteps(p, steps, f);
    p.Type("\r");
    rusage usage{};
    if (!p.WaitExit(3000000, &usage)) Astray(p, "dialog did not end");
    f.total_bytes += static_cast<long>(p.TotalBytes());
    f.peak_rss_kib = std::max(f.peak_rss_kib, usage.ru_maxrss);
  }
}

// ---- latency, Esc, start-up -------------------------------------------------

struct Spread {
  size_t count = 0;
  double median_ms = 0, p99_ms = 0, max_ms = 0;
};

Spread SpreadOf(std::vector<int64_t> us) {
  Spread s;
  if (us.empty()) return s;
  std::sort(us.begin(), us.end());
  s.count = us.size();
  s.median_ms = static_cast<double>(us[us.size() / 2]) / 1000;
  s.p99_ms = static_cast<double>(us[std::min(us.size() - 1, us.size() * 99 / 100)]) / 1000;
  s.max_ms = static_cast<double>(us.back()) / 1000;
  return s;
}

// Keys none of which is refused in an empty 15-character text field: it
// ends empty again, so the cycle repeats.
std::vector<std::string> LatencyCycle() {
  std::vector<std::string> keys;
  for (char c : std::string("abcdefghij")) keys.emplace_back(1, c);
  for (int i = 0; i < 3; ++i) keys.emplace_back("<Left>");
  keys.emplace_back("x");
  for (int i = 0; i < 2; ++i) keys.emplace_back("<Right>");
  keys.emplace_back("<Home>");
  keys.emplace_back("<End>");
  for (int i = 0; i < 11; ++i) keys.emplace_back("\x7f");
  return keys;
}

constexpr int kLatencyCycles = 40;
constexpr int64_t kLatencyQuietUs = 3000;

struct LatencyFigures {
  Spread keys;
  size_t late_bytes = 0;   // output that came after the quiet wait: a key that ran long
};

LatencyFigures MeasureKeys(PtyProgram& p) {
  LatencyFigures f;
  std::vector<int64_t> us;
  std::map<std::string, std::vector<int64_t>> by_key;
  const std::vector<std::string> cycle = LatencyCycle();
  std::vector<int64_t> worst_of_cycle(kLatencyCycles, 0);
  for (int n = 0; n < kLatencyCycles; ++n) {
    for (const std::string& key : cycle) {
      f.late_bytes += p.ReadPending();
      const int64_t start = NowUs();
      Press(p, key);
      int64_t last = 0;
      p.ReadUntilQuiet(kFirstByteUs, kLatencyQuietUs, &last);
      if (last > 0) us.push_back(last - start);
      worst_of_cycle[static_cast<size_t>(n)] =
          std::max(worst_of_cycle[static_cast<size_t>(n)], last - start);
      if (last > 0) by_key[key == "\x7f" ? "Backspace" : key].push_back(last - start);
    }
  }
  f.keys = SpreadOf(us);
  if (options.verbose) {
    std::printf("    worst key of each cycle, us:");
    for (int64_t w : worst_of_cycle) std::printf(" %lld", static_cast<long long>(w));
    std::printf("\n");
    for (const auto& [key, times] : by_key) {
      const Spread s = SpreadOf(times);
      std::printf("    %-10s %4zu  median %6.3f  p99 %6.3f  max %6.3f ms\n", key.c_str(), s.count,
                  s.median_ms, s.p99_ms, s.max_ms);
    }
  }
  return f;
}

// From exec to the last byte of the first screen, over 20 starts of
// `args`; each run waits for `shown`, then `ending` ends the program.
Spread StartupSpread(const std::vector<std::string>& args, const TempDir& dir, const char* shown,
                     const char* astray, const char* ending) {
  std::vector<int64_t> startup_us;
  for (int i = 0; i < 20; ++i) {
    PtyProgram p(args, Environment(dir), dir.path);
    AwaitScreen(p, shown, 3000000, astray);
    startup_us.push_back(p.LastByteUs() - p.ExecUs());
    p.Type(ending);
    p.WaitExit(3000000, nullptr);
  }
  return SpreadOf(startup_us);
}

struct UidemoTimes {
  LatencyFigures latency;
  Spread escape;
  Spread startup;
};

UidemoTimes UidemoTiming() {
  UidemoTimes t;
  TempDir dir;
  {
    PtyProgram p({options.uidemo}, Environment(dir), dir.path);
    ToTheFirstField(p);
    t.latency = MeasureKeys(p);
    if (!p.Contains("First name:") || p.Contains("abc")) Astray(p, "latency keys went astray");

    p.Type("\x1b");
    AwaitScreen(p, "Do it again?", 2000000, "no end screen");
    p.Type("N");
    AwaitScreen(p, "MAIN MENU", 2000000, "no menu");
    std::vector<int64_t> escape_us;
    for (int i = 0; i < 20; ++i) {
      const int64_t start = NowUs();
      p.Type("\x1b");
      const int64_t seen = p.WaitForText("QUIT NOW? (Y/N)", 2000000);
      if (seen < 0) Astray(p, "no quit question");
      escape_us.push_back(seen - start);
      p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
      p.Type("N");
      p.ReadUntilQuiet(kFirstByteUs, kQuietUs);
      if (p.Contains("QUIT NOW?")) Astray(p, "quit question stayed");
    }
    t.escape = SpreadOf(escape_us);
    p.Type("\x1b");
    p.WaitForText("QUIT NOW? (Y/N)", 2000000);
    p.Type("Y");
    p.WaitExit(3000000, nullptr);
  }
  t.startup = StartupSpread({options.uidemo}, dir, "Quarnelbrook", "no title screen", "\x1b");
  return t;
}

struct DialogTimes {
  LatencyFigures latency;
  Spread startup;
};

DialogTimes DialogTiming() {
  DialogTimes t;
  TempDir dir;
  std::ofstream(dir.path + "/dialogrc").close();
  const DialogForm form{"LATENCY", {{"First name:", 15}}, {}};
  {
    PtyProgram p(DialogArgs(form), Environment(dir), dir.path);
    AwaitScreen(p, "LATENCY", 3000000, "no dialog form");
    t.latency = MeasureKeys(p);
    p.Type("\r");
    p.WaitExit(3000000, nullptr);
  }
  t.startup = StartupSpread(DialogArgs(form), dir, "LATENCY", "no dialog form", "\r");
  return t;
}

std::string FirstLineOf(const char* path, std::string_view prefix) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "";
}

// ---- CPU per key ---------------------------------------------------------------

constexpr int kCpuCycles = 20;
constexpr int kCpuTurns = 9;

// Types `cycles` latency cycles; returns the keys typed. With `cpu_us`,
// the CPU time each key cost the program, in microseconds, read from the
// scheduler once the program waits again.
int TypeCycles(PtyProgram& p, int cycles, int64_t quiet_us, std::vector<double>* cpu_us = nullptr) {
  const std::vector<std::string> cycle = LatencyCycle();
  int64_t before = cpu_us ? p.CpuNs() : 0;
  for (int n = 0; n < cycles; ++n) {
    for (const std::string& key : cycle) {
      Press(p, key);
      p.ReadUntilQuiet(kFirstByteUs, quiet_us);
      if (cpu_us) {
        const int64_t after = p.CpuNs();
        if (before < 0 || after < 0) Astray(p, "no CPU time for the program");
        cpu_us->push_back(static_cast<double>(after - before) / 1000);
        before = after;
      }
    }
  }
  if (!p.Contains("First name:") || p.Contains("abc")) Astray(p, "CPU keys went astray");
  return cycles * static_cast<int>(cycle.size());
}

// The CPU time of each key of the latency cycle, kCpuCycles cycles of it:
// the program's own code and the kernel's on its behalf, in microseconds.
// Per key, so that a key the machine's load or a timer happened to fall
// on counts as one key, not as a twentieth of a turn.
void CpuPerKeyUs(const std::string& program, std::vector<double>& cpu_us) {
  TempDir dir;
  PtyProgram p({program}, Environment(dir), dir.path);
  ToTheFirstField(p, 10);
  TypeCycles(p, kCpuCycles, kLatencyQuietUs, &cpu_us);
}

// The instructions the program itself runs for one key, counted by
// callgrind: a run with `cycles` cycles less a run with none, per key. Not
// disturbed by the machine's load; -1 without valgrind.
double InstructionsPerKey(const std::string& program) {
  constexpr const char* kValgrind = "/usr/bin/valgrind";
  if (access(kValgrind, X_OK) != 0) return -1;
  double totals[2] = {0, 0};
  int keys = 0;
  for (int run = 0; run < 2; ++run) {
    TempDir dir;
    const std::string counts = dir.path + "/callgrind.out";
    {
      PtyProgram p({kValgrind, "--tool=callgrind", "--callgrind-out-file=" + counts, program},
                   Environment(dir), dir.path);
      ToTheFirstField(p, 10);
      if (run == 1) keys = TypeCycles(p, 4, 30000);
      p.Type("\x1b");
      AwaitScreen(p, "Do it again?", 20000000, "no end screen");
      p.Type("N");
      AwaitScreen(p, "MAIN MENU", 20000000, "no menu");
      p.Type("\x1b");
      if (p.WaitForText("QUIT NOW?", 20000000) < 0) Astray(p, "no quit question");
      p.Type("Y");
      if (!p.WaitExit(30000000, nullptr)) Astray(p, "did not end under valgrind");
    }
    const std::string line = FirstLineOf(counts.c_str(), "totals:");
    if (line.empty()) return -1;
    totals[run] = std::stod(line.substr(7));
  }
  return (totals[1] - totals[0]) / keys;
}

double Ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p / 100 * static_cast<double>(values.size() - 1))];
}

// Both programs in turns, so that the machine's load falls on both alike.
void PrintCpuPerKey() {
  std::vector<double> now, before;
  for (int turn = 0; turn < kCpuTurns; ++turn) {
    CpuPerKeyUs(options.uidemo, now);
    CpuPerKeyUs(options.baseline, before);
  }
  for (const auto& [name, keys] : {std::pair{"uidemo", &now}, std::pair{"baseline", &before}}) {
    std::printf("%-44s %5zu   median %7.1f us (quartiles %.1f-%.1f)\n",
                (std::string(name) + ": CPU per key, keys").c_str(), keys->size(),
                Percentile(*keys, 50), Percentile(*keys, 25), Percentile(*keys, 75));
  }
  std::printf("%-44s         %.3f\n", "CPU per key, uidemo / baseline",
              Ratio(Percentile(now, 50), Percentile(before, 50)));
  const double own = InstructionsPerKey(options.uidemo);
  const double earlier = InstructionsPerKey(options.baseline);
  if (own > 0 && earlier > 0) {
    std::printf("%-44s         uidemo %.0f, baseline %.0f, ratio %.3f\n",
                "instructions per key (callgrind)", own, earlier, Ratio(own, earlier));
  }
}

// ---- report -------------------------------------------------------------------

struct Row {
  std::string name;
  double uidemo, uidemo_least, dialog, dialog_least;
};

void WriteSvg(const std::vector<Row>& rows, const std::string& path) {
  // Horizontal bars on a log scale: uidemo, dialog and the least possible.
  const int label_w = 250, bar_w = 420, row_h = 54, top = 40;
  const int height = top + row_h * static_cast<int>(rows.size()) + 30;
  auto x_of = [&](double v) { return label_w + bar_w * std::log10(std::max(v, 1.0)) / 4.0; };
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << label_w + bar_w + 80
      << "\" height=\"" << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<text x=\"10\" y=\"20\" font-weight=\"bold\">Bytes sent per change (log scale)</text>\n";
  const char* colours[3] = {"#3465a4", "#cc7a00", "#999999"};
  const char* names[3] = {"uidemo", "dialog", "least possible (uidemo screen)"};
  for (int k = 0; k < 3; ++k) {
    out << "<rect x=\"" << label_w + 40 + k * 90 << "\" y=\"10\" width=\"10\" height=\"10\" fill=\""
        << colours[k] << "\"/><text x=\"" << label_w + 54 + k * 90 << "\" y=\"19\">" << names[k]
        << "</text>\n";
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = top + row_h * static_cast<int>(i);
    out << "<text x=\"10\" y=\"" << y + 26 << "\">" << rows[i].name << "</text>\n";
    const double values[3] = {rows[i].uidemo, rows[i].dialog, rows[i].uidemo_least};
    for (int k = 0; k < 3; ++k) {
      const int by = y + 4 + 15 * k;
      out << "<rect x=\"" << label_w << "\" y=\"" << by << "\" width=\""
          << x_of(values[k]) - label_w << "\" height=\"13\" fill=\"" << colours[k] << "\"/>";
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", values[k]);
      out << "<text x=\"" << x_of(values[k]) + 4 << "\" y=\"" << by + 11 << "\">" << text
          << "</text>\n";
    }
  }
  for (int decade = 0; decade <= 4; ++decade) {
    const double x = label_w + bar_w * decade / 4.0;
    out << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\"" << height - 25
        << "\" stroke=\"#ddd\"/><text x=\"" << x - 8 << "\" y=\"" << height - 10 << "\">"
        << static_cast<int>(std::pow(10, decade)) << "</text>\n";
  }
  out << "</svg>\n";
}

std::string LoadAverage() {
  std::string line = FirstLineOf("/proc/loadavg", "");
  return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
}

void Target(const char* what, bool met, const std::string& figures) {
  std::printf("  %-6s %-52s %s\n", met ? "met" : "MISSED", what, figures.c_str());
}

std::string Format(const char* format, double a, double b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void PrintSpread(const char* what, const Spread& s) {
  std::printf("%-44s %5zu   median %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, s.count,
              s.median_ms, s.p99_ms, s.max_ms);
}

}   // namespace

int main(int argc, char** argv) {
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--verbose") {
      options.verbose = true;
    } else if (i + 1 < argc && arg == "--uidemo") {
      options.uidemo = argv[++i];
    } else if (i + 1 < argc && arg == "--dialog") {
      options.dialog = argv[++i];
    } else if (arg == "--cpu-only") {
      options.cpu_only = true;
    } else if (i + 1 < argc && arg == "--baseline") {
      options.baseline = std::filesystem::absolute(argv[++i]).string();   // run elsewhere
    } else if (i + 1 < argc && arg == "--svg") {
      options.svg = argv[++i];
    } else {
      usage = true;
    }
  }
  if (usage || (options.cpu_only && options.baseline.empty())) {
    std::fprintf(stderr,
                 "usage: %s [--uidemo PATH] [--dialog PATH] [--baseline PATH [--cpu-only]] "
                 "[--svg FILE] [--verbose]\n",
                 argv[0]);
    return 2;
  }

  std::string cpu = FirstLineOf("/proc/cpuinfo", "model name");
  cpu = cpu.substr(std::min(cpu.size(), cpu.find(':') + 2));
  std::printf("machine: %ld CPUs, %s; load average %s at the start\n",
              sysconf(_SC_NPROCESSORS_ONLN), cpu.c_str(), LoadAverage().c_str());
  std::printf("terminal 80x25, TERM=xterm-256color, UTF-8; the same texts typed into both\n\n");
  if (options.cpu_only) {
    PrintCpuPerKey();
    return 0;
  }
  const SessionFigures ui = UidemoSession();
  SessionFigures dl;
  DialogSessions(dl);

  std::printf("%-40s %9s %9s %6s | %9s %9s %6s | %s\n", "bytes per event", "uidemo", "least",
              "ratio", "dialog", "least", "ratio", "uidemo/dialog");
  std::vector<Row> rows;
  for (int k = 0; k < kOther; ++k) {
    const Tally& a = ui.kinds[k];
    const Tally& b = dl.kinds[k];
    std::printf("%-36s %3d %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %6.2f   (%d events)\n",
                kKindNames[k], a.events, a.PerEvent(), a.LeastPerEvent(),
                Ratio(a.PerEvent(), a.LeastPerEvent()), b.PerEvent(), b.LeastPerEvent(),
                Ratio(b.PerEvent(), b.LeastPerEvent()), Ratio(a.PerEvent(), b.PerEvent()),
                b.events);
    rows.push_back(
        {kKindNames[k], a.PerEvent(), a.LeastPerEvent(), b.PerEvent(), b.LeastPerEvent()});
  }
  std::printf("%-40s %9ld %9ld %6.2f | %9ld %9ld %6.2f | %6.2f\n", "full redraw (after a resize)",
              ui.redraw_bytes, ui.redraw_least,
              Ratio(static_cast<double>(ui.redraw_bytes), static_cast<double>(ui.redraw_least)),
              dl.redraw_bytes, dl.redraw_least,
              Ratio(static_cast<double>(dl.redraw_bytes), static_cast<double>(dl.redraw_least)),
              Ratio(static_cast<double>(ui.redraw_bytes), static_cast<double>(dl.redraw_bytes)));
  rows.push_back({"full redraw (after a resize)", static_cast<double>(ui.redraw_bytes),
                  static_cast<double>(ui.redraw_least), static_cast<double>(dl.redraw_bytes),
                  static_cast<double>(dl.redraw_least)});
  std::printf("%-40s %9ld %9ld %6.3f | %9ld %16s | %6.2f   (%d and %d typed characters)\n",
              "whole session, bytes", ui.total_bytes, ui.session_least,
              Ratio(static_cast<double>(ui.total_bytes), static_cast<double>(ui.session_least)),
              dl.total_bytes, "",
              Ratio(static_cast<double>(ui.total_bytes), static_cast<double>(dl.total_bytes)),
              ui.typed_keys, dl.typed_keys);
  std::printf("%-40s %9ld %16s | %9ld\n\n", "peak resident memory, KiB", ui.peak_rss_kib, "",
              dl.peak_rss_kib);

  const UidemoTimes ut = UidemoTiming();
  const DialogTimes dt = DialogTiming();
  PrintSpread("uidemo: key to end of output, keys", ut.latency.keys);
  PrintSpread("dialog: key to end of output, keys", dt.latency.keys);
  if (ut.latency.late_bytes + dt.latency.late_bytes > 0) {
    std::printf("  output after the %lld us quiet wait: uidemo %zu bytes, dialog %zu bytes\n",
                static_cast<long long>(kLatencyQuietUs), ut.latency.late_bytes,
                dt.latency.late_bytes);
  }
  PrintSpread("uidemo: lone Esc to \"QUIT NOW?\" shown", ut.escape);
  PrintSpread("uidemo: exec to title screen drawn, runs", ut.startup);
  PrintSpread("dialog: exec to form drawn, runs", dt.startup);
  if (!options.baseline.empty()) PrintCpuPerKey();
  std::printf("load average %s at the end\n\ntargets:\n", LoadAverage().c_str());
  const Tally& typed = ui.kinds[kType];
  Target("bytes per typed character <= 1.5 x least",
         typed.PerEvent() <= 1.5 * typed.LeastPerEvent(),
         Format("%.2f x", Ratio(typed.PerEvent(), typed.LeastPerEvent())));
  Target("bytes per typed character <= dialog's", typed.PerEvent() <= dl.kinds[kType].PerEvent(),
         Format("%.1f against %.1f", typed.PerEvent(), dl.kinds[kType].PerEvent()));
  Target("full redraw <= dialog's", ui.redraw_bytes <= dl.redraw_bytes,
         Format("%.0f against %.0f bytes", static_cast<double>(ui.redraw_bytes),
                static_cast<double>(dl.redraw_bytes)));
  Target("whole session within 0.5% of its least",
         static_cast<double>(ui.total_bytes) <= 1.005 * static_cast<double>(ui.session_least),
         Format("%.0f against %.0f bytes", static_cast<double>(ui.total_bytes),
                static_cast<double>(ui.session_least)));
  Target("key latency p99 < 2 ms", ut.latency.keys.p99_ms < 2,
         Format("%.3f ms", ut.latency.keys.p99_ms));
  Target("lone Esc to the quit question < 50 ms", ut.escape.max_ms < 50,
         Format("%.1f ms at most", ut.escape.max_ms));
  Target("start-up (median of 20) < 20 ms", ut.startup.median_ms < 20,
         Format("%.3f ms", ut.startup.median_ms));
  Target("peak resident memory of a session < 8 MiB", ui.peak_rss_kib < 8 * 1024,
         Format("%.2f MiB", static_cast<double>(ui.peak_rss_kib) / 1024));
  if (!options.svg.empty()) {
    WriteSvg(rows, options.svg);
    std::printf("\nplot written to %s\n", options.svg.c_str());
  }
  return 0;
}
