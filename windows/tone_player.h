// The speaker: a tone sounds on a worker thread from StartTone to StopTone,
// so that neither StopTone nor a Delay waits for a tone to play out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quarnelbrook::detail {

class TonePlayer {
 public:
  TonePlayer() = default;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  ~TonePlayer() { Shutdown(); }

  // Sounds `hz` until Stop; the worker starts with the first tone.
  void Start(uint16_t hz);
  void Stop();
  // Silences the speaker and ends the worker; Start starts it again.
  void Shutdown();

 private:
  void Play();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread worker_;
  uint16_t hz_ = 0;   // 0: silent
  bool quit_ = false;
};

}   // namespace quarnelbrook::detail
