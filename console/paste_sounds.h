// Which tones sound while the program works through a paste. A field that
// refuses a pasted text would click at every character, 100 ms each: within
// one paste only the first tone sounds, and a tone left out takes the Delay
// up to its StopTone with it. Keys typed by hand sound every time. The
// console asks here at each tone, with the paste of the key the program
// read last, as its backend marked it.
#pragma once

#include <cstdint>

namespace quarnelbrook::detail {

class PasteSounds {
 public:
  // The program read a key of paste `paste` (0: typed).
  void KeyRead(uint32_t paste) { key_paste_ = paste; }

  // A tone is to start: whether it sounds.
  bool ToneStarts() {
    muted_ = key_paste_ != 0 && key_paste_ == sounded_paste_;
    if (key_paste_ != 0) sounded_paste_ = key_paste_;
    return !muted_;
  }

  void ToneStops() { muted_ = false; }

  // Between a tone left out and its StopTone: a Delay is left out too.
  bool Muted() const { return muted_; }

 private:
  uint32_t key_paste_ = 0;
  uint32_t sounded_paste_ = 0;   // the last paste that had its tone
  bool muted_ = false;
};

}   // namespace quarnelbrook::detail
