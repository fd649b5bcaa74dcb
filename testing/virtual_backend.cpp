/*
 * Feeds scripted key codes to the console one at a time and turns what it asks of a host into
 * values a test can read. Typed and pasted keys share one queue, so they come back in the order
 * they were appended. A tone is timed by the virtual clock and joins the sound list only when it
 * stops, after any bell rung while it sounded. Error lines gather in one report, which the exit
 * hands over inside the exception it throws.
 */
#include "testing/virtual_backend.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quarnelbrook {

void VirtualBackend::TypeCodes(std::string_view codes) {
  for (char c : codes) keys_.push_back({static_cast<uint8_t>(c), 0});
}

void VirtualBackend::PasteCodes(std::string_view codes) {
  // Counted before the keys are queued, so the first paste is number 1 and 0 stays the mark of a
  // typed key.
  ++pastes_;
  for (char c : codes) keys_.push_back({static_cast<uint8_t>(c), pastes_});
}

void VirtualBackend::TypeExtended(uint8_t scan_code) {
  keys_.push_back({0, 0});
  keys_.push_back({scan_code, 0});
}

const detail::ScreenModel& VirtualBackend::Shown() {
  detail::ShowChangedScreen();
  return shown_;
}

void VirtualBackend::Stop(const detail::ScreenModel& last) {
  shown_ = last;
  ++stops_;
}

HostKey VirtualBackend::ReadKey() {
  if (keys_.empty()) {
    throw ScriptExhausted("the program waits for a key, but the key script is used up");
  }
  const HostKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void VirtualBackend::Bell() {
  sounds_.push_back({SoundEvent::Kind::kBell, 0, 0});
}

void VirtualBackend::StartTone(uint16_t hz) {
  // A tone started over another ends the first: 50 Hz at 0 ms, then 80 Hz at 30 ms, records 50 Hz
  // for 30 ms.
  if (tone_on_) StopTone();
  tone_on_ = true;
  tone_hz_ = hz;
  tone_started_ms_ = now_ms_;
}

void VirtualBackend::StopTone() {
  // With no tone on, nothing is recorded, so a repeated stop adds no event.
  if (!tone_on_) return;
  tone_on_ = false;
  sounds_.push_back(
      {SoundEvent::Kind::kTone, tone_hz_, static_cast<uint32_t>(now_ms_ - tone_started_ms_)});
}

int VirtualBackend::CountTones(uint16_t hz, uint32_t duration_ms) const {
  return static_cast<int>(std::count(sounds_.begin(), sounds_.end(),
                                     SoundEvent{SoundEvent::Kind::kTone, hz, duration_ms}));
}

int VirtualBackend::CountBells() const {
  return static_cast<int>(std::count_if(sounds_.begin(), sounds_.end(), [](const SoundEvent& e) {
    return e.kind == SoundEvent::Kind::kBell;
  }));
}

void VirtualBackend::PutRecordFile(std::string_view name, std::vector<uint8_t> bytes) {
  records_.Put(name, std::move(bytes));
}

void VirtualBackend::RemoveRecordFile(std::string_view name) {
  records_.Erase(name);
}

std::vector<uint8_t> VirtualBackend::RecordFile(std::string_view name) const {
  const std::vector<uint8_t>* bytes = records_.Bytes(name);
  return bytes == nullptr ? std::vector<uint8_t>() : *bytes;
}

std::vector<std::string> VirtualBackend::RecordFileNames() const {
  return records_.Names();
}

void VirtualBackend::WriteReport(ReportStream stream, std::string_view line) {
  if (stream != ReportStream::kErrors) return;
  // The break goes between lines, never after the last one.
  if (!report_.empty()) report_ += '\n';
  report_ += line;
}

void VirtualBackend::Exit(int code) {
  // The exchange empties the report, so a later exit on the same backend does not repeat these
  // lines.
  throw ProgramExit{code, std::exchange(report_, std::string())};
}

}   // namespace quarnelbrook
