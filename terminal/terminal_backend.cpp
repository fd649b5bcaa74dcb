// The backend on a real terminal: the model drawn with vt/'s diffing
// renderer when the console shows it, and keys read raw and decoded by vt/'s
// key decoder. The tty's modes are the session's (tty_session.h), its
// signals terminal_signals.h's, the wait for keys key_input.h's, tones the
// speaker's, record files those of the working directory (record_files.h).
#include "terminal/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_backend.h"
#include "terminal/escape_wait.h"
#include "terminal/key_input.h"
#include "terminal/record_files.h"
#include "terminal/speaker.h"
#include "terminal/terminal_description.h"
#include "terminal/tty_io.h"
#include "terminal/tty_session.h"
#include "vt/key_decoder.h"
#include "vt/terminal_renderer.h"

namespace quarnelbrook {

using namespace detail;

namespace {

int escape_wait_ms = kEscapeWaitMs;

bool HoldsText(const ScreenModel& screen) {
  for (const Cell& cell : screen.cells) {
    if (cell.ch != ' ' && cell.ch != 0) return true;
  }
  return false;
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class TtyBackend : public ConsoleBackend {
 public:
  void Start() override {
    if (renderer_) return;
    if (!isatty(STDIN_FILENO)) Refuse("No terminal: the standard input is not a terminal.");
    if (!isatty(STDOUT_FILENO)) Refuse("No terminal: the standard output is not a terminal.");
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    TerminalDescription description = DescribeTerminal(utf8);
    if (!description.full_screen) RefuseTerminalType();
    renderer_.emplace(description.traits);
    decoder_.emplace(std::move(description.keys), utf8);
    ProbeSpeaker();

    SetMouseReporting(description.mouse);
    if (!StartTtySession()) Refuse("The terminal's modes could not be set.");
    UpdateSize();
  }

  // The last screen shown, then the terminal given back for good.
  void Stop(const ScreenModel& last) override {
    if (stopped_) return;
    stopped_ = true;
    presented_ = &last;
    FlushAtEnd();
    EndTtySession();
  }

  uint8_t VideoMode() override { return renderer_ && renderer_->Traits().colors < 8 ? 7 : 3; }

  void Show(const ScreenModel& screen) override {
    presented_ = &screen;
    update_pending_ = true;
    Flush();
  }

  bool KeyWaiting() override { return decoder_->HasKey(); }

  HostKey ReadKey() override {
    for (;;) {
      if (decoder_->HasKey()) return TakeKey();
      // The rest of a sequence, or a lone Esc once the wait is over.
      const int timeout =
          decoder_->Waiting()
              ? static_cast<int>(std::max<int64_t>(0, last_byte_ms_ + escape_wait_ms - NowMs()))
              : -1;
      char bytes[256];
      const ssize_t n = ReadKeys(bytes, sizeof bytes, timeout);
      if (n == kNoKeysInTime) {
        decoder_->Timeout();
        continue;
      }
      if (n == 0) {   // a wake-up: a redraw the session asked for (a resize, a return from a stop)
        Flush();
        continue;
      }
      if (n < 0) TerminalGone(HostFailure::kInputFailed, "terminal input");
      decoder_->Feed(std::string_view(bytes, static_cast<size_t>(n)));
      last_byte_ms_ = NowMs();
      // Esc then comes as a sequence of its own, and needs no wait.
      if (decoder_->TerminalHasKeyboardProtocol()) PushKeyboardProtocol();
    }
  }

  void Bell() override { Send("\a"); }

  void StartTone(uint16_t hz) override {
    if (!StartSpeaker(hz)) Bell();
  }

  void StopTone() override { StopSpeaker(); }

  // Keys typed meanwhile stay in the terminal's queue; a resize still redraws.
  void Delay(uint16_t ms) override {
    const int64_t end = NowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - NowMs()) {
      if (WakeDescriptor() < 0) {
        usleep(static_cast<useconds_t>(left * 1000));
        return;
      }
      pollfd fd{WakeDescriptor(), POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) > 0) Flush();
    }
  }

  SystemDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday)};
  }

  RecordFilePrimitives& RecordFiles() override { return PosixRecordFiles(); }

  bool ReachesScreen(ReportStream stream) override { return isatty(StreamDescriptor(stream)); }

  // After Stop: on the clean line the terminal was given back with, and the
  // line after it clean too.
  void WriteReport(ReportStream stream, std::string_view report) override {
    const std::string line = std::string(report) + "\r\n";
    (void)WriteWhileTaken(StreamDescriptor(stream), line.data(), line.size(), kGiveUpWaitMs);
  }

  [[noreturn]] void Exit(int code) override { std::exit(code); }

 private:
  static int StreamDescriptor(ReportStream stream) {
    return stream == ReportStream::kErrors ? STDERR_FILENO : STDOUT_FILENO;
  }

  // No terminal to run on, or one that cannot place the cursor.
  [[noreturn]] void Refuse(std::string_view why) {
    EndOnHostFailure(HostFailure::kUnusable, "InitConsole", why);
  }

  [[noreturn]] void RefuseTerminalType() {
    const char* term = std::getenv("TERM");
    Refuse("TERM=" + std::string(term != nullptr ? term : "") +
           " names a terminal that cannot show a full screen.");
  }

  void UpdateSize() {
    if (!ReadWindowSize(columns_, rows_)) {
      columns_ = kScreenColumns;
      rows_ = kScreenRows;
    }
  }

  HostKey TakeKey() {
    const uint32_t paste = decoder_->PasteOfNextKey();
    const uint8_t column = decoder_->ClickColumnOfNextKey();
    const uint8_t row = decoder_->ClickRowOfNextKey();
    const uint8_t code = decoder_->TakeKey();
    return column != 0 ? ClickAt(column, row) : HostKey{code, paste};
  }

  // Writes what changed since the last update, or everything after a
  // resize or a return from a stop.
  void Flush() {
    if (!renderer_) return;
    const bool redraw = TakeRedrawRequest();
    if (redraw) {
      UpdateSize();
      renderer_->Invalidate();
    }
    if (!(update_pending_ || redraw) || presented_ == nullptr) return;
    update_pending_ = false;
    const std::string update = renderer_->Render(*presented_, columns_, rows_);
    if (update.empty()) return;   // nothing shown changed: the leaving bytes still hold
    // Whatever ends the program, even during the write below, leaves the
    // cursor on a clean line below this screen.
    SetLeavingBytes(renderer_->ToCleanLine());
    Send(update);
  }

  // The last screen, at the end, and the way to the clean line below it in
  // the same write. One with no text on it that was never drawn is not: the
  // terminal keeps what it showed, and a failure line comes where the shell
  // left the cursor.
  void FlushAtEnd() {
    if (!TtyTaken() || gone_ || presented_ == nullptr) return;
    if (!renderer_->Drawn() && !HoldsText(*presented_)) return;
    if (TakeRedrawRequest()) {
      UpdateSize();
      renderer_->Invalidate();
    }
    update_pending_ = false;
    // A terminal that takes nothing is given up on here: the restore string
    // prepared with the update before, the way to the clean line and the
    // colours in it, then goes out in place of what it did not take.
    const std::string last = renderer_->RenderAndLeave(*presented_, columns_, rows_);
    if (WriteWhileTaken(STDOUT_FILENO, last.data(), last.size(), kGiveUpWaitMs)) LeftOnCleanLine();
  }

  void Send(std::string_view bytes) {
    if (!WriteFully(STDOUT_FILENO, bytes.data(), bytes.size())) {
      TerminalGone(HostFailure::kOutputFailed, "terminal output");
    }
  }

  // The terminal went away: end at once, never wait on it again.
  [[noreturn]] void TerminalGone(HostFailure failure, const char* place) {
    gone_ = true;
    EndTtySession();
    EndOnHostFailure(failure, place);
  }

  std::optional<TerminalRenderer> renderer_;
  std::optional<KeyDecoder> decoder_;
  const ScreenModel* presented_ = nullptr;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool gone_ = false;
  bool stopped_ = false;
  bool update_pending_ = false;
  // When the last bytes came: the wait for the rest of a sequence runs from
  // there, across calls, as a read can end with the start of one.
  int64_t last_byte_ms_ = 0;
};

}   // namespace

void detail::SetEscapeWaitMs(int ms) {
  escape_wait_ms = ms;
}

ConsoleBackend& TerminalBackend() {
  static TtyBackend terminal;
  return terminal;
}

}   // namespace quarnelbrook
