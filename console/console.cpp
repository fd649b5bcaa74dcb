// The console services over the screen model. Each operation changes the
// model by the PC's rules; the backend is shown the model when the program
// next waits, so the calls of one step (a key's echo, a field moved, a
// screen drawn) reach the user as one update.
#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "console/console_backend.h"
#include "console/paste_sounds.h"
#include "console/pointer_keys.h"
#include "console/screen_model.h"

namespace quarnelbrook {

using namespace detail;

namespace {

ScreenModel screen;
ConsoleBackend* backend = nullptr;
bool scan_code_next = false;   // the key after a 0 is a scan code, never a break
bool changed = false;          // the model changed since the backend was shown it
PasteSounds paste_sounds;
// The backend's life: Stop comes once, whichever way out comes first.
bool started = false;
bool stopped = false;
ClickKeys click_keys = nullptr;
FollowKeys follow_keys = nullptr;
AnswerAt answer_at = nullptr;
std::deque<uint8_t> fed_keys;   // what clicks stand for, read before the host's keys
bool fed_key_read = false;      // one was read since follow_keys was last asked
uint64_t screens_cleared = 0;

// A program names its backend before it starts the console; running on
// none is a mistake in the program, not a condition to recover from.
ConsoleBackend& Backend() {
  if (backend == nullptr) {
    std::fputs(
        "console: no backend chosen: the program calls UseBackend (for example "
        "UseBackend(&PlatformBackend())) before InitConsole\n",
        stderr);
    std::exit(kNoBackendExitCode);
  }
  return *backend;
}

void MarkChanged() {
  changed = true;
}

// Every wait shows what the program has changed before it; a backend not
// started, or stopped, is shown nothing.
void ShowScreen() {
  if (!changed || !started || stopped) return;
  changed = false;
  Backend().Show(screen);
}

void StopBackend() {
  if (stopped) return;
  stopped = true;
  changed = false;
  Backend().Stop(screen);
}

// Stop, the report where the user sees it, and the exit code.
[[noreturn]] void EndProgram(int code, const std::string& report, bool host_lost,
                             std::string_view why = {}) {
  StopBackend();
  ConsoleBackend& out = Backend();
  if (!report.empty()) {
    out.WriteReport(ReportStream::kErrors, report);
    if (!why.empty()) out.WriteReport(ReportStream::kErrors, why);
    // Error output sent to a file would hide the report from the user.
    if (!host_lost && !out.ReachesScreen(ReportStream::kErrors) &&
        out.ReachesScreen(ReportStream::kScreen)) {
      out.WriteReport(ReportStream::kScreen, report);
      if (!why.empty()) out.WriteReport(ReportStream::kScreen, why);
    }
  }
  out.Exit(code);
  std::abort();   // a backend's Exit never returns
}

void BlankRow(int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    screen.At(column, row) = Cell{' ', screen.attribute};
  }
}

void ScrollUp() {
  // Rows 2 to 25 move up by one. The ranges overlap, which a forward copy allows because the
  // target lies before the source.
  std::copy(screen.cells.begin() + kScreenColumns, screen.cells.end(), screen.cells.begin());
  screen.MarkAllRows();
  BlankRow(kScreenRows);
}

void LineFeed() {
  if (screen.cursor_y < kScreenRows) {
    ++screen.cursor_y;
  } else {
    ScrollUp();
  }
}

// One character by the console's rules; the caller shows the result.
void PutChar(uint8_t ch) {
  switch (ch) {
    case 7:
      ShowScreen();
      Backend().Bell();
      return;
    case 8:
      if (screen.cursor_x > 1) --screen.cursor_x;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      screen.cursor_x = 1;
      return;
    default:
      screen.At(screen.cursor_x, screen.cursor_y) = Cell{ch, screen.attribute};
      if (screen.cursor_x < kScreenColumns) {
        ++screen.cursor_x;
      } else {
        screen.cursor_x = 1;
        LineFeed();
      }
  }
}

void PutPadded(std::string_view text, uint8_t width) {
  for (size_t pad = text.size(); pad < width; ++pad) PutChar(' ');
  for (char c : text) PutChar(static_cast<uint8_t>(c));
  // The bell alone changes nothing on the screen.
  if (width > text.size() || text.find_first_not_of('\a') != std::string_view::npos) {
    MarkChanged();
  }
}

}   // namespace

uint64_t detail::NewRowStamp() {
  // The first stamp is 1, so 0 is never handed out, and later ones only grow.
  static uint64_t last = 0;
  return ++last;
}

std::string detail::ScreenModel::RowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(At(column, row).ch));
  }
  return text;
}

const ScreenModel& detail::Screen() {
  return screen;
}

void detail::ResetConsole() {
  screen = ScreenModel{};
  scan_code_next = false;
  changed = false;
  paste_sounds = PasteSounds{};
  started = false;
  stopped = false;
  fed_keys.clear();
  fed_key_read = false;
  ++screens_cleared;
}

void detail::SetClickKeys(ClickKeys chosen, FollowKeys follow) {
  click_keys = chosen;
  follow_keys = follow;
}

void detail::SetAnswerAt(AnswerAt chosen) {
  answer_at = chosen;
}

bool detail::IsAnswerAt(uint8_t column, uint8_t row) {
  return answer_at != nullptr && answer_at(column, row);
}

void detail::FeedKeys(std::string_view keys) {
  for (char c : keys) fed_keys.push_back(static_cast<uint8_t>(c));
}

uint64_t detail::ScreensCleared() {
  return screens_cleared;
}

void detail::ShowChangedScreen() {
  if (backend != nullptr) ShowScreen();
}

void detail::EndOnHostFailure(HostFailure failure, std::string_view place, std::string_view why) {
  const int code = static_cast<int>(failure);
  EndProgram(code, RunTimeErrorLine(code, place), failure != HostFailure::kUnusable, why);
}

ConsoleBackend::~ConsoleBackend() {
  if (backend == this) backend = nullptr;
}

void UseBackend(ConsoleBackend* chosen) {
  backend = chosen;
  started = false;   // the next InitConsole starts the backend chosen
  stopped = false;
}

void InitConsole() {
  ConsoleBackend& out = Backend();
  if (!started) {
    started = true;
    stopped = false;
    // A program that returns from main shows its last screen and gives the
    // host back too. Registered after Start, so it runs before whatever
    // restore the backend registered there.
    out.Start();
    static bool stop_at_exit = false;
    if (!stop_at_exit) {
      stop_at_exit = true;
      std::atexit([] {
        if (backend != nullptr && started) StopBackend();
      });
    }
  }
  const uint8_t mode = out.VideoMode();
  // A graphics mode would be switched to colour text; only text modes exist here.
  screen.video_mode = (mode == 7) ? 7 : 3;
  const uint8_t under_cursor = screen.At(screen.cursor_x, screen.cursor_y).attribute;
  screen.attribute = under_cursor & 0x7F;
  screen.break_check = true;
  MarkChanged();
}

void SetBreakCheck(bool on) {
  screen.break_check = on;
}

void ClearScreen() {
  for (Cell& cell : screen.cells) cell = Cell{' ', screen.attribute};
  screen.MarkAllRows();
  screen.cursor_x = 1;
  screen.cursor_y = 1;
  ++screens_cleared;
  MarkChanged();
}

void ClearEol() {
  for (int column = screen.cursor_x; column <= kScreenColumns; ++column) {
    screen.At(column, screen.cursor_y) = Cell{' ', screen.attribute};
  }
  MarkChanged();
}

void GotoXY(uint8_t column, uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  screen.cursor_x = column;
  screen.cursor_y = row;
  MarkChanged();
}

uint8_t WhereX() {
  return screen.cursor_x;
}
uint8_t WhereY() {
  return screen.cursor_y;
}

void SetTextColor(uint8_t color) {
  const uint8_t background = BackgroundOf(screen.attribute);
  screen.attribute = MakeAttribute(color & 15, background, color > 15);
}

void SetTextBackground(uint8_t color) {
  // The mask 0x8F keeps the text colour and the blink bit. On 0x1E, colour 12 counts as 4 and
  // gives 0x4E.
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x8F) | ((color & 7) << 4));
}

void WriteText(std::string_view text, uint8_t width) {
  PutPadded(text, width);
}

void WriteChar(char ch, uint8_t width) {
  PutPadded(std::string_view(&ch, 1), width);
}

void WriteInt(int32_t value, uint8_t width) {
  // IntToText has already padded to the width, so PutPadded gets 0.
  PutPadded(IntToText(value, width), 0);
}

void WriteReal(double value, uint8_t width, uint8_t decimals) {
  PutPadded(RealToText(value, width, decimals), 0);
}

void WriteLine() {
  PutChar(13);
  PutChar(10);
  MarkChanged();
}

namespace {

// The next key: one a click stood for, else the host's. A click that stands
// for nothing is passed over without a sound.
HostKey NextKey() {
  ConsoleBackend& in = Backend();
  for (;;) {
    if (fed_keys.empty() && fed_key_read) {
      fed_key_read = false;
      if (follow_keys != nullptr) FeedKeys(follow_keys());
    }
    if (!fed_keys.empty()) {
      const uint8_t code = fed_keys.front();
      fed_keys.pop_front();
      fed_key_read = true;
      return HostKey{code, 0};
    }
    if (!in.KeyWaiting()) ShowScreen();
    const HostKey key = in.ReadKey();
    if (key.click_column == 0) return key;
    if (click_keys != nullptr) FeedKeys(click_keys(key.click_column, key.click_row));
  }
}

}   // namespace

// Keys typed ahead are read before the screen is shown again: the user
// sees one update for all of them.
char ReadKey() {
  const HostKey key = NextKey();
  paste_sounds.KeyRead(key.paste);
  const bool is_scan_code = scan_code_next;
  scan_code_next = !is_scan_code && key.code == 0;
  if (key.code == 3 && !is_scan_code && screen.break_check) ExitProgram(kBreakExitCode);
  return static_cast<char>(key.code);
}

void StartTone(uint16_t hz) {
  if (!paste_sounds.ToneStarts()) return;
  ShowScreen();
  Backend().StartTone(hz);
}
void StopTone() {
  Backend().StopTone();
  paste_sounds.ToneStops();
}
// The Delay of a tone left out in a paste is left out with it.
void Delay(uint16_t ms) {
  if (paste_sounds.Muted()) return;
  ShowScreen();
  Backend().Delay(ms);
}

uint8_t GetVideoMode() {
  return screen.video_mode;
}

void SetBorderColor(uint8_t color) {
  screen.border_color = color & 15;
  MarkChanged();
}

SystemDate GetSystemDate() {
  return Backend().Today();
}

bool RecordFileExists(std::string_view name, int& error) {
  return detail::RecordStoreExists(Backend().RecordFiles(), name, error);
}

int ReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  return detail::RecordStoreRead(Backend().RecordFiles(), name, record);
}

int WriteRecordFile(std::string_view name, std::span<const uint8_t> record) {
  return detail::RecordStoreWrite(Backend().RecordFiles(), name, record);
}

void ExitProgram(int code) {
  EndProgram(code, std::string(), false);
}

std::string RunTimeErrorLine(int code, std::string_view place) {
  std::string number = std::to_string(code < 0 ? -code : code);
  // 5 becomes 005 and -2 becomes 002, while longer numbers stay whole. Only the report drops the
  // sign; RunTimeError passes the code to Exit unchanged.
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return "Runtime error " + number + " at " + std::string(place) + ".";
}

void RunTimeError(int code, std::string_view place) {
  EndProgram(code, RunTimeErrorLine(code, place), false);
}

}   // namespace quarnelbrook
