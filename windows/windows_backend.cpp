// The backend in a Windows console window, on the classic console calls:
// what the window shows laid out by window_layout.h and written here (the
// grid with WriteConsoleOutputW, a row only when it changed); keys read as
// input records and translated to the PC's codes. The console's modes and
// its control events are the session's (console_session.h), tones the tone
// player's, record files record_files.h's.
#include "windows/windows_backend.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "windows/console_records.h"
#include "windows/console_session.h"
#include "windows/key_translation.h"
#include "windows/mouse_clicks.h"
#include "windows/record_files.h"
#include "windows/screen_writer.h"
#include "windows/tone_player.h"
#include "windows/window_layout.h"

namespace quarnelbrook {

using namespace detail;

namespace {

// How often a wait looks at the window's size: a console whose buffer is
// larger than its window sends no event when only the window changes.
constexpr DWORD kWindowCheckMs = 250;
// Input records taken at a time; a paste longer than that comes in reads
// that fill it.
constexpr DWORD kReadRecords = 512;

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

class ConsoleWindowBackend : public ConsoleBackend {
 public:
  void Start() override {
    if (started_) return;
    started_ = true;
    if (!StartConsoleSession(handles_)) EndOnHostFailure(HostFailure::kUnusable, "InitConsole");
    running_ = true;
    last_wait_end_ = GetTickCount64();   // busy from here until the first wait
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
      // A change of the window since the last look; the update just shown
      // looked a moment ago.
      if (!window_checked_) Flush();
      WaitForInput(kWindowCheckMs);
    }
    const HostKey key = keys_.front();
    keys_.pop_front();
    return key;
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
    window_checked_ = false;
    if (waited == WAIT_TIMEOUT) return;
    DWORD count = 0;
    if (waited != WAIT_OBJECT_0 ||
        !ReadConsoleInputW(handles_.input, input_records_.data(), kReadRecords, &count)) {
      Gone(HostFailure::kInputFailed, "console input");
    }
    const std::span<const INPUT_RECORD> records(input_records_.data(), count);
    if (HoldsBufferSizeChange(records)) redraw_ = true;
    // A read after one that a paste filled holds the rest of that paste.
    std::vector<MarkedKeyCode> codes;
    const uint32_t paste = paste_continues_ ? paste_ : paste_ + 1;
    bool pasted = TranslateRead(KeyEventsOf(records), paste, typed_at_most, codes);
    if (paste_continues_) {
      for (MarkedKeyCode& code : codes) code.paste = paste;
      pasted = true;
    }
    if (pasted) paste_ = paste;
    paste_continues_ = pasted && count == kReadRecords;
    for (const MarkedKeyCode& code : codes) keys_.push_back({code.code, code.paste});
    TakeClicks(records);
  }

  // The clicks of a read, behind its keys.
  void TakeClicks(std::span<const INPUT_RECORD> records) {
    const std::vector<ConsoleMouseEvent> events = MouseEventsOf(records);
    ConsoleWindow window;
    if (events.empty() || !ReadWindow(window)) return;
    for (const ConsoleMouseEvent& event : events) {
      if (const std::optional<GridCell> cell = clicks_.Take(event, window)) {
        keys_.push_back(ClickAt(cell->column, cell->row));
      }
    }
  }

  // Writes what changed since the last update; everything after a change
  // of the window.
  void Flush() {
    if (!running_ || screen_ == nullptr) return;
    bool written = false;
    {
      std::lock_guard<std::timed_mutex> lock(ConsoleWriteLock());
      written = Draw();
    }
    if (!written) Gone(HostFailure::kOutputFailed, "console output");
  }

  // Flush's part under the lock; false when the console refused a write.
  bool Draw() {
    ConsoleWindow now;
    if (!ReadWindow(now)) return false;
    window_checked_ = true;
    if (redraw_) layout_.Invalidate();
    redraw_ = false;
    if (!update_pending_ && layout_.UpToDateFor(now)) return true;
    update_pending_ = false;
    return Write(layout_.Update(*screen_, now));
  }

  // What the layout laid out, as it says; false when the console refused
  // the grid.
  bool Write(const WindowUpdate& update) {
    const ConsoleCells& cells = layout_.Cells();
    for (const GridWrite& write : update.grid) {
      const size_t first = static_cast<size_t>(write.rows.first) * kScreenColumns;
      const size_t last = first + static_cast<size_t>(write.rows.count) * kScreenColumns;
      for (size_t i = first; i < last; ++i) char_infos_[i] = CharInfoOf(cells[i]);
      SMALL_RECT area{static_cast<SHORT>(write.at.column), static_cast<SHORT>(write.at.row),
                      static_cast<SHORT>(write.at.column + kScreenColumns - 1),
                      static_cast<SHORT>(write.at.row + write.rows.count - 1)};
      if (!WriteConsoleOutputW(handles_.output, char_infos_.data(), {kScreenColumns, kScreenRows},
                               {0, static_cast<SHORT>(write.rows.first)}, &area)) {
        return false;
      }
    }
    DWORD done = 0;
    for (const BlankRun& blank : update.blanks) {
      const auto count = static_cast<DWORD>(blank.count);
      FillConsoleOutputCharacterW(handles_.output, L' ', count, CoordOf(blank.from), &done);
      FillConsoleOutputAttribute(handles_.output, blank.attributes, count, CoordOf(blank.from),
                                 &done);
    }
    for (const TextRun& text : update.texts) {
      const std::wstring wide(text.text.begin(), text.text.end());   // the notice is ASCII
      WriteConsoleOutputCharacterW(handles_.output, wide.data(), static_cast<DWORD>(wide.size()),
                                   CoordOf(text.from), &done);
    }
    if (update.cursor) SetConsoleCursorPosition(handles_.output, CoordOf(*update.cursor));
    if (update.leaving) {
      SetLeavingPosition(CoordOf(update.leaving->position), update.leaving->then_new_line);
    }
    return true;
  }

  // The console went away: end at once, never touch it again.
  [[noreturn]] void Gone(HostFailure failure, const char* place) {
    gone_ = true;
    EndOnHostFailure(failure, place);
  }

  ConsoleHandles handles_;
  WindowLayout layout_;
  std::vector<CHAR_INFO> char_infos_ = std::vector<CHAR_INFO>(kScreenColumns * kScreenRows);
  TonePlayer tones_;
  std::vector<INPUT_RECORD> input_records_ =
      std::vector<INPUT_RECORD>(kReadRecords);   // one read's
  std::deque<HostKey> keys_;
  MouseClicks clicks_;
  uint32_t paste_ = 0;   // the last paste's number
  bool paste_continues_ = false;
  ULONGLONG last_wait_end_ = 0;           // when the program last stopped waiting for input
  const ScreenModel* screen_ = nullptr;   // the model to show
  bool started_ = false;
  bool running_ = false;
  bool gone_ = false;
  bool redraw_ = false;   // the console's buffer changed size
  bool update_pending_ = false;
  bool window_checked_ = false;   // the window read since the last wait for input
};

}   // namespace

ConsoleBackend& WindowsBackend() {
  static ConsoleWindowBackend backend;
  return backend;
}

}   // namespace quarnelbrook
