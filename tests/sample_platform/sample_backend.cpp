/*
 * Runs the console without a terminal: keys come from one file and presented screens go to another
 * as text. Start opens both streams and has to come before Show or ReadKey. Show and Stop share
 * one writer, and a failed open, read or write ends in EndOnHostFailure. A single static object
 * holds the streams, the frame counter and the record files, so their state spans the whole
 * process.
 */
#include "sample/sample_backend.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/cp437.h"
#include "testing/memory_record_files.h"

namespace quarnelbrook {

namespace {

using detail::EndOnHostFailure;
using detail::ScreenModel;

std::string FileNamed(const char* variable, const char* otherwise) {
  const char* name = std::getenv(variable);
  // A variable set to the empty string counts as unset. The null test must come first, since
  // getenv returns null for an unknown name.
  return name != nullptr && *name != '\0' ? name : otherwise;
}

class FileBackend final : public ConsoleBackend {
 public:
  void Start() override {
    keys_.open(FileNamed("QB_SAMPLE_KEYS", "sample_keys"), std::ios::binary);
    frames_.open(FileNamed("QB_SAMPLE_FRAMES", "sample_frames"), std::ios::binary);
    if (!keys_ || !frames_) EndOnHostFailure(HostFailure::kUnusable, "InitConsole");
  }

  void Stop(const ScreenModel& last) override {
    // A second Stop, or one without Start, finds the file closed and writes nothing.
    if (!frames_.is_open()) return;
    frames_ << "last frame";
    WriteFrame(last);
    frames_.close();
  }

  uint8_t VideoMode() override { return 3; }

  void Show(const ScreenModel& screen) override {
    frames_ << "frame " << ++frames_shown_;
    WriteFrame(screen);
  }

  // Each key waits for the screen before it, as a typed one would.
  bool KeyWaiting() override { return false; }

  HostKey ReadKey() override {
    char code = 0;
    // get skips no white space, so blanks, tabs and zero bytes arrive as keys.
    if (!keys_.get(code)) EndOnHostFailure(HostFailure::kInputFailed, "sample keys");
    return {static_cast<uint8_t>(code), 0};
  }

  void Bell() override {}
  void StartTone(uint16_t) override {}
  void StopTone() override {}
  void Delay(uint16_t) override {}

  SystemDate Today() override {
    // system_clock counts in UTC, so the date changes at UTC midnight, not at local midnight.
    const auto today = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return {static_cast<uint16_t>(static_cast<int>(today.year())),
            static_cast<uint8_t>(static_cast<unsigned>(today.month())),
            static_cast<uint8_t>(static_cast<unsigned>(today.day()))};
  }

  // The record files live in memory, for as long as the program runs.
  detail::RecordFilePrimitives& RecordFiles() override { return files_; }

  bool ReachesScreen(ReportStream) override { return false; }

  void WriteReport(ReportStream stream, std::string_view line) override {
    std::FILE* out = stream == ReportStream::kErrors ? stderr : stdout;
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(out, "%.*s\n", static_cast<int>(line.size()), line.data());
  }

  [[noreturn]] void Exit(int code) override { std::exit(code); }

 private:
  // The cursor, then the 25 rows without their trailing blanks.
  void WriteFrame(const ScreenModel& screen) {
    frames_ << ", cursor " << int{screen.cursor_x} << ',' << int{screen.cursor_y} << '\n';
    for (int row = 1; row <= detail::kScreenRows; ++row) {
      std::string line;
      int blanks = 0;   // blanks seen since the last character, written only before another
      for (int column = 1; column <= detail::kScreenColumns; ++column) {
        const uint8_t ch = screen.At(column, row).ch;
        if (ch == ' ' || ch == 0) {
          ++blanks;
          continue;
        }
        // Two blanks between A and B make blanks 2 when B arrives, so two spaces go out first;
        // blanks after the last character are dropped with the row.
        line.append(static_cast<size_t>(blanks), ' ');
        blanks = 0;
        detail::AppendUtf8(detail::UnicodeOfPc(ch), line);
      }
      frames_ << line << '\n';
    }
    // Flushing first lets the test below see errors of text that was still buffered.
    frames_.flush();
    if (!frames_) EndOnHostFailure(HostFailure::kOutputFailed, "sample frames");
  }

  std::ifstream keys_;
  std::ofstream frames_;
  detail::MemoryRecordFiles files_;
  int frames_shown_ = 0;
};

}   // namespace

ConsoleBackend& SampleBackend() {
  static FileBackend backend;
  return backend;
}

}   // namespace quarnelbrook
