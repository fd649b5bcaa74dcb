#include "windows/tone_player.h"

#include <windows.h>

#include <algorithm>

namespace quarnelbrook::detail {

namespace {

// Beep sounds for a given time and cannot be cut short: a tone is played in
// slices, so it ends at most one slice after Stop. The screen library's
// click (a tone for 100 ms) is one slice.
constexpr DWORD kSliceMs = 100;
constexpr uint16_t kLowestHz = 37;   // the lowest pitch Beep takes

}   // namespace

void TonePlayer::Start(uint16_t hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  hz_ = std::max(hz, kLowestHz);
  if (!worker_.joinable()) {
    quit_ = false;
    worker_ = std::thread([this] { Play(); });
  }
  changed_.notify_one();
}

void TonePlayer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  hz_ = 0;
}

void TonePlayer::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hz_ = 0;
    quit_ = true;
    changed_.notify_one();
  }
  if (worker_.joinable()) worker_.join();
}

void TonePlayer::Play() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || hz_ != 0; });
    if (quit_) return;
    const uint16_t hz = hz_;
    lock.unlock();
    Beep(hz, kSliceMs);
    lock.lock();
  }
}

}   // namespace quarnelbrook::detail
