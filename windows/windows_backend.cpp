// The console in a Windows console window, on the classic console calls:
// the grid written with WriteConsoleOutputW, a row only when it changed, at
// the window's top left, the border colour in the rest of the window; keys
// read as input records and translated to the PC's codes. The console's
// modes and its control events are the session's (console_session.h), tones
// the tone player's, record files record_files.h's.
#include "windows/windows_backend.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "console/small_window_notice.h"
#include "windows/console_session.h"
#include "windows/key_translation.h"
#include "windows/record_files.h"
#include "windows/screen_writer.h"
#include "windows/tone_player.h"

namespace quarnelbrook {

using namespace detail;

namespace {

// How often a wait looks at the window's size: a console whose buffer is
// larger than its window sends no event when only the window changes.
constexpr DWORD kWindowCheckMs = 250;
// Input records taken at a time; a paste longer than that comes in reads
// that fill it.
constexpr DWORD kReadRecords = 512;

// The part of the screen buffer the window shows.
struct ConsoleWindow {
  COORD origin{0, 0};   // the window's top left cell in the buffer
  int columns = kScreenColumns;
  int rows = kScreenRows;
  int buffer_rows = kScreenRows;
};

bool operator==(const ConsoleWindow& a, const ConsoleWindow& b) {
  return a.origin.X == b.origin.X && a.origin.Y == b.origin.Y && a.columns == b.columns &&
         a.rows == b.rows && a.buffer_rows == b.buffer_rows;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The whole of `text` to `handle`: a console takes UTF-16, a file or pipe
// the bytes (the reports are ASCII).
void WriteLine(HANDLE handle, const std::string& text) {
  if (IsConsole(handle)) {
    const std::wstring wide(text.begin(), text.end());
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

class WindowsConsole : public ConsoleBackend {
 public:
  void Start() override {
    if (started_) return;
    started_ = true;
    if (!StartConsoleSession(handles_)) {
      gone_ = true;
      EndOnHostFailure(HostFailure::kUnusable, "InitConsole");
    }
    running_ = true;
    last_wait_end_ = GetTickCount64();   // busy from here until the first wait
    ReadWindow(window_);
  }

  // Not after a control event: its handler has given the console back
  // already and keeps the lock to the end, should the runtime's exit come
  // here on its way out.
  void Stop(const ScreenModel& last) override {
    if (!running_ || !ConsoleSessionTaken()) return;
    screen_ = &last;
    update_pending_ = true;
    if (!gone_) Flush();   // the last screen stays
    running_ = false;
    tones_.Shutdown();
    EndConsoleSession();
  }

  uint8_t VideoMode() override { return 3; }

  void Show(const ScreenModel& screen) override {
    screen_ = &screen;
    update_pending_ = true;
    Flush();
  }

  bool KeyWaiting() override { return !keys_.empty(); }

  HostKey ReadKey() override {
    while (keys_.empty()) {
      Flush();   // a change of the window meanwhile
      WaitForInput(kWindowCheckMs);
    }
    const MarkedKeyCode key = keys_.front();
    keys_.pop_front();
    return {key.code, key.paste};
  }

  void Bell() override {
    DWORD written = 0;
    WriteConsoleW(handles_.output, L"\a", 1, &written, nullptr);
  }

  void StartTone(uint16_t hz) override { tones_.Start(hz); }
  void StopTone() override { tones_.Stop(); }

  // Keys typed meanwhile are read into the queue; a resize still redraws.
  void Delay(uint16_t ms) override {
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
      WaitForInput(static_cast<DWORD>(std::min<ULONGLONG>(end - now, kWindowCheckMs)));
      Flush();
    }
  }

  SystemDate Today() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, static_cast<uint8_t>(now.wMonth), static_cast<uint8_t>(now.wDay)};
  }

  detail::RecordFilePrimitives& RecordFiles() override { return detail::WindowsRecordFiles(); }

  bool ReachesScreen(ReportStream stream) override { return IsConsole(StreamHandle(stream)); }

  // After Stop: on the clean line.
  void WriteReport(ReportStream stream, std::string_view report) override {
    WriteLine(StreamHandle(stream), std::string(report) + "\r\n");
  }

  [[noreturn]] void Exit(int code) override { std::exit(code); }

 private:
  static HANDLE StreamHandle(ReportStream stream) {
    return GetStdHandle(stream == ReportStream::kErrors ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  }

  bool ReadWindow(ConsoleWindow& window) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handles_.output, &info)) return false;
    window.origin = {info.srWindow.Left, info.srWindow.Top};
    window.columns = info.srWindow.Right - info.srWindow.Left + 1;
    window.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    window.buffer_rows = info.dwSize.Y;
    return true;
  }

  // Waits up to `ms` for input and reads what came: keys into the queue, a
  // change of the buffer's size as a redraw.
  void WaitForInput(DWORD ms) {
    // Keys already waiting were typed while the program was busy: a person
    // may have typed a few of them since the last wait.
    DWORD waiting = 0;
    const bool typed_ahead = GetNumberOfConsoleInputEvents(handles_.input, &waiting) && waiting > 0;
    const int typed_at_most = typed_ahead ? TypedAtMost(GetTickCount64() - last_wait_end_) : 1;
    const DWORD waited = WaitForSingleObject(handles_.input, ms);
    last_wait_end_ = GetTickCount64();
    if (waited == WAIT_TIMEOUT) return;
    DWORD count = 0;
    if (waited != WAIT_OBJECT_0 ||
        !ReadConsoleInputW(handles_.input, input_records_.data(), kReadRecords, &count)) {
      Gone(HostFailure::kInputFailed, "console input");
    }
    const std::span<const INPUT_RECORD> records(input_records_.data(), count);
    for (const INPUT_RECORD& record : records) {
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) redraw_ = true;
    }
    // A read after one that a paste filled holds the rest of that paste.
    std::vector<MarkedKeyCode> codes;
    const uint32_t paste = paste_continues_ ? paste_ : paste_ + 1;
    bool pasted = TranslateRead(records, paste, typed_at_most, codes);
    if (paste_continues_) {
      for (MarkedKeyCode& code : codes) code.paste = paste;
      pasted = true;
    }
    if (pasted) paste_ = paste;
    paste_continues_ = pasted && count == kReadRecords;
    keys_.insert(keys_.end(), codes.begin(), codes.end());
  }

  // Writes what changed since the last update; everything after a change
  // of the window.
  void Flush() {
    if (!running_ || screen_ == nullptr) return;
    bool written = false;
    {
      std::lock_guard<std::timed_mutex> lock(ConsoleLock());
      written = Draw();
    }
    if (!written) Gone(HostFailure::kOutputFailed, "console output");
  }

  // Flush's part under the lock; false when the console refused a write.
  bool Draw() {
    ConsoleWindow now;
    if (!ReadWindow(now)) return false;
    if (redraw_ || !(now == window_)) {
      redraw_ = false;
      window_ = now;
      writer_.Invalidate();
      border_shown_ = -1;
      notice_shown_ = false;
      update_pending_ = true;
    }
    if (!update_pending_) return true;
    update_pending_ = false;
    if (window_.columns < kScreenColumns || window_.rows < kScreenRows) {
      if (!notice_shown_) ShowNotice();
      return true;
    }
    for (const RowRun& run : writer_.Update(*screen_, cells_)) {
      SMALL_RECT area{window_.origin.X, static_cast<SHORT>(window_.origin.Y + run.first),
                      static_cast<SHORT>(window_.origin.X + kScreenColumns - 1),
                      static_cast<SHORT>(window_.origin.Y + run.first + run.count - 1)};
      if (!WriteConsoleOutputW(handles_.output, cells_.data(), {kScreenColumns, kScreenRows},
                               {0, static_cast<SHORT>(run.first)}, &area)) {
        return false;
      }
    }
    if (border_shown_ != screen_->border_color) PaintBorder(screen_->border_color);
    SetConsoleCursorPosition(handles_.output, At(screen_->cursor_x - 1, screen_->cursor_y - 1));
    LeaveBelow(kScreenRows);
    return true;
  }

  COORD At(int column, int row) const {   // 0-based, in the window
    return {static_cast<SHORT>(window_.origin.X + column),
            static_cast<SHORT>(window_.origin.Y + row)};
  }

  // `count` cells from `from` on one row in `attributes`, blank.
  void Blank(COORD from, int count, WORD attributes) {
    if (count <= 0) return;
    DWORD done = 0;
    FillConsoleOutputCharacterW(handles_.output, L' ', static_cast<DWORD>(count), from, &done);
    FillConsoleOutputAttribute(handles_.output, attributes, static_cast<DWORD>(count), from, &done);
  }

  // The window beyond the grid, in the border colour; the console shows
  // all sixteen colours as backgrounds.
  void PaintBorder(uint8_t color) {
    const WORD attributes = static_cast<WORD>((color & 15) << 4);
    for (int row = 0; row < window_.rows; ++row) {
      if (row < kScreenRows) {
        Blank(At(kScreenColumns, row), window_.columns - kScreenColumns, attributes);
      } else {
        Blank(At(0, row), window_.columns, attributes);
      }
    }
    border_shown_ = color;
  }

  // A window too small for the grid says so, a word a line when the
  // sentence does not fit, and is drawn again once it is large enough.
  void ShowNotice() {
    for (int row = 0; row < window_.rows; ++row) Blank(At(0, row), window_.columns, 7);
    const std::vector<std::string> lines =
        SmallWindowNotice(kScreenRows, window_.columns, window_.rows);
    int row = 0;
    for (const std::string& line : lines) {
      const std::wstring wide(line.begin(), line.end());
      DWORD done = 0;
      WriteConsoleOutputCharacterW(handles_.output, wide.data(), static_cast<DWORD>(wide.size()),
                                   At(0, row++), &done);
    }
    SetConsoleCursorPosition(handles_.output, At(0, std::min(row, window_.rows - 1)));
    notice_shown_ = true;
    LeaveBelow(row);
  }

  // The program's end leaves the cursor at the start of the line below the
  // first `rows` rows, made by scrolling when the buffer has none.
  void LeaveBelow(int rows) {
    const int below = window_.origin.Y + rows;
    const bool last_row = below >= window_.buffer_rows;
    SetLeavingPosition({0, static_cast<SHORT>(last_row ? window_.buffer_rows - 1 : below)},
                       last_row);
  }

  // The console went away: end at once, never touch it again.
  [[noreturn]] void Gone(HostFailure failure, const char* place) {
    gone_ = true;
    EndOnHostFailure(failure, place);
  }

  ConsoleHandles handles_;
  ConsoleWindow window_;
  ScreenWriter writer_;
  ConsoleCells cells_{};
  TonePlayer tones_;
  std::vector<INPUT_RECORD> input_records_ =
      std::vector<INPUT_RECORD>(kReadRecords);   // one read's
  std::deque<MarkedKeyCode> keys_;
  uint32_t paste_ = 0;   // the last paste's number
  bool paste_continues_ = false;
  ULONGLONG last_wait_end_ = 0;           // when the program last stopped waiting for input
  const ScreenModel* screen_ = nullptr;   // the model to show
  int border_shown_ = -1;
  bool started_ = false;
  bool running_ = false;
  bool gone_ = false;
  bool redraw_ = false;
  bool update_pending_ = false;
  bool notice_shown_ = false;
};

}   // namespace

ConsoleBackend& WindowsBackend() {
  static WindowsConsole console;
  return console;
}

}   // namespace quarnelbrook
