// A backend for tests: scripted keys, a virtual clock, a record of sounds, a
// fixed date, and exits that throw instead of ending the process.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"

namespace quarnelbrook {

// Thrown by the virtual backend where the real program would end.
struct ProgramExit {
  int code;
  std::string report;   // the run-time failure line, empty for ExitProgram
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

class VirtualBackend : public ConsoleBackend {
 public:
  // Key script. `keys` are raw key codes: plain characters and control
  // codes as themselves, an extended key as "\0" followed by its scan code.
  void Type(std::string_view keys);
  void TypeExtended(uint8_t scan_code);              // appends 0 and the scan code
  size_t KeysLeft() const { return keys_.size(); }   // key codes not read yet

  void SetVideoMode(uint8_t mode) { video_mode_ = mode; }   // 3 colour, 7 monochrome
  void SetDate(SystemDate date) { date_ = date; }           // what GetSystemDate gives

  uint64_t NowMs() const { return now_ms_; }   // the virtual clock, moved only by Delay
  const std::vector<SoundEvent>& Sounds() const { return sounds_; }   // in the order heard
  void ClearSounds() { sounds_.clear(); }
  // How many tones of hz lasted duration_ms, and how many bells rang.
  int CountTones(uint16_t hz, uint32_t duration_ms) const;
  int CountBells() const;
  int PresentCount() const { return presents_; }   // screen updates shown so far

  // What the console shows now: the 80 characters of row 1-25, and the
  // attribute byte (blink, background, text colour) of a cell.
  std::string RowText(int row) const { return detail::Screen().RowText(row); }
  uint8_t AttributeAt(int column, int row) const {
    return detail::Screen().At(column, row).attribute;
  }

  uint8_t VideoMode() override { return video_mode_; }
  void Present(const detail::ScreenModel&) override { ++presents_; }
  uint8_t ReadKeyCode() override;
  void Bell() override;
  void StartTone(uint16_t hz) override;
  void StopTone() override;
  void Delay(uint16_t ms) override { now_ms_ += ms; }
  SystemDate Today() override { return date_; }
  [[noreturn]] void Exit(int code, const std::string& report) override;

 private:
  std::deque<uint8_t> keys_;
  uint8_t video_mode_ = 3;
  SystemDate date_{2026, 12, 22};
  uint64_t now_ms_ = 0;
  uint64_t tone_started_ms_ = 0;
  uint16_t tone_hz_ = 0;
  bool tone_on_ = false;
  int presents_ = 0;
  std::vector<SoundEvent> sounds_;
};

}   // namespace quarnelbrook
