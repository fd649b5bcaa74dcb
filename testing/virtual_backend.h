// A backend for tests: scripted keys, a virtual clock, a record of sounds, a
// fixed date, record files in memory, and exits that throw instead of
// ending the process. Part of the testing component (testing/testing.h).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "testing/memory_record_files.h"

namespace quarnelbrook {

// Thrown by the virtual backend where the real program would end.
struct ProgramExit {
  int code;
  std::string report;   // the run-time failure line (and its reason's), empty for ExitProgram
};

// Thrown when the program waits for a key that the script does not hold.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SoundEvent {
  enum class Kind { kTone, kBell };
  Kind kind;
  uint16_t hz;            // 0 for a bell
  uint32_t duration_ms;   // how long the tone sounded on the virtual clock
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

// The extended keys of the PC keyboard by name, each its scan code: ReadKey
// gives 0 and then this code.
enum class ExtendedKey : uint8_t {
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
};

namespace detail {

inline void AppendKeys(std::string& codes, std::string_view text) {
  codes += text;
}
inline void AppendKeys(std::string& codes, ExtendedKey key) {
  codes += '\0';
  codes += static_cast<char>(key);
}
template <size_t N>
void AppendKeys(std::string& codes, const char (&text)[N]) {
  const std::string_view whole(text, N);
  const size_t end = whole.find('\0');
  if (end != std::string_view::npos &&
      whole.find_first_not_of('\0', end) != std::string_view::npos) {
    throw std::invalid_argument(
        "a key script literal holds a NUL: type extended keys as ExtendedKey values");
  }
  codes += whole.substr(0, end);
}

}   // namespace detail

// The key codes of a key script, for tables of scripts. Each part is a
// text, typed as its characters (control codes such as "\r" and "\x1b" as
// themselves), or an ExtendedKey, typed as 0 and its scan code:
//
//   KeyScript("Ann", ExtendedKey::kPgDn, "42\r")   // 'A' 'n' 'n' 0 81 '4' '2' 13
//
// A string literal with a NUL inside ("Ann\0Q") would end at the NUL and
// lose the keys behind it, so KeyScript throws std::invalid_argument for
// one. A std::string or std::string_view is taken as raw key codes, NULs too.
template <typename... Parts>
std::string KeyScript(const Parts&... parts) {
  std::string codes;
  (detail::AppendKeys(codes, parts), ...);
  return codes;
}

class VirtualBackend : public ConsoleBackend {
 public:
  // Appends the parts to the key script, as KeyScript reads them:
  //
  //   backend.Type("Ann", ExtendedKey::kPgDn, "42\r");
  template <typename... Parts>
  void Type(const Parts&... parts) {
    TypeCodes(KeyScript(parts...));
  }
  void TypeExtended(uint8_t scan_code);   // appends 0 and the scan code
  // Appends a click or tap of the pointer on the cell at column, row.
  void Click(uint8_t column, uint8_t row) { keys_.push_back(ClickAt(column, row)); }
  // Appends the parts as one paste: each key marked with the paste's
  // number, as a host marks what the user pastes.
  template <typename... Parts>
  void Paste(const Parts&... parts) {
    PasteCodes(KeyScript(parts...));
  }
  size_t KeysLeft() const { return keys_.size(); }   // key codes not read yet
  // Whether the script's keys count as typed ahead, read without the screen
  // shown between them. Off (the start), each key is typed while the
  // program waits for it, and every wait shows the screen.
  void SetTypedAhead(bool on) { typed_ahead_ = on; }

  void SetVideoMode(uint8_t mode) { video_mode_ = mode; }   // 3 colour, 7 monochrome
  void SetDate(SystemDate date) { date_ = date; }           // what GetSystemDate gives

  uint64_t NowMs() const { return now_ms_; }   // the virtual clock, moved only by Delay
  const std::vector<SoundEvent>& Sounds() const { return sounds_; }   // in the order heard
  void ClearSounds() { sounds_.clear(); }
  // How many tones of hz lasted duration_ms, and how many bells rang.
  int CountTones(uint16_t hz, uint32_t duration_ms) const;
  int CountBells() const;
  int ShowCount() const { return shows_; }   // times the console showed the model

  // What the backend shows: its own copy of the model, taken at each Show.
  // Looking is as a wait: a change the console has not shown yet is shown
  // first. The 80 characters of row 1-25, and the attribute byte (blink,
  // background, text colour) of a cell.
  const detail::ScreenModel& Shown();
  std::string RowText(int row) { return Shown().RowText(row); }
  uint8_t AttributeAt(int column, int row) { return Shown().At(column, row).attribute; }

  // Whether Start came, and how many times Stop did since.
  bool Started() const { return started_; }
  int StopCount() const { return stops_; }

  // The record files, kept in memory by name. A file that is not there
  // reads as ENOENT; one of fewer bytes than asked for as kShortRead.
  void PutRecordFile(std::string_view name, std::vector<uint8_t> bytes);
  void RemoveRecordFile(std::string_view name);
  // The bytes of a record file; empty when there is none.
  std::vector<uint8_t> RecordFile(std::string_view name) const;
  std::vector<std::string> RecordFileNames() const;   // sorted
  // From now on every read, or every write, of a record file fails with
  // `error` (0: they succeed again). A failed write leaves the file as it was.
  void FailRecordReads(int error) { records_.FailReads(error); }
  void FailRecordWrites(int error) { records_.FailWrites(error); }
  // The store itself, for what the calls above do not make.
  detail::MemoryRecordFiles& MemoryRecords() { return records_; }

  void Start() override { started_ = true; }
  void Stop(const detail::ScreenModel& last) override;
  uint8_t VideoMode() override { return video_mode_; }
  void Show(const detail::ScreenModel& screen) override {
    shown_ = screen;
    ++shows_;
  }
  bool KeyWaiting() override { return typed_ahead_ && !keys_.empty(); }
  HostKey ReadKey() override;
  void Bell() override;
  void StartTone(uint16_t hz) override;
  void StopTone() override;
  void Delay(uint16_t ms) override { now_ms_ += ms; }
  SystemDate Today() override { return date_; }
  detail::RecordFilePrimitives& RecordFiles() override { return records_; }
  bool ReachesScreen(ReportStream stream) override { return stream == ReportStream::kErrors; }
  void WriteReport(ReportStream stream, std::string_view line) override;
  [[noreturn]] void Exit(int code) override;

 private:
  void TypeCodes(std::string_view codes);
  void PasteCodes(std::string_view codes);

  std::deque<HostKey> keys_;
  uint32_t pastes_ = 0;   // pastes so far
  bool typed_ahead_ = false;
  uint8_t video_mode_ = 3;
  SystemDate date_{2026, 12, 22};
  uint64_t now_ms_ = 0;
  uint64_t tone_started_ms_ = 0;
  uint16_t tone_hz_ = 0;
  bool tone_on_ = false;
  int shows_ = 0;
  std::string report_;   // the report of the exit to come
  detail::ScreenModel shown_;
  std::vector<SoundEvent> sounds_;
  bool started_ = false;
  int stops_ = 0;
  detail::MemoryRecordFiles records_;
};

}   // namespace quarnelbrook
