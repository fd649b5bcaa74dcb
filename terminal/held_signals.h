// Signals held back for the length of a step that must not be cut short
// (a save of a record file): one that comes meanwhile takes effect once the
// step is over.
#pragma once

#include <signal.h>

namespace quarnelbrook::detail {

// Holds every signal that can be held, from its construction to its end,
// the ones the C library keeps for itself included (on Linux the kernel's
// signals 32 and 33, which the C library's own calls leave out). The faults
// a program causes itself are not held: the system would not hold them
// anyway. The end puts back the mask as it found it.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
#if defined(__linux__)
  // The kernel's own signal mask: one bit a signal, signal 1 the lowest.
  unsigned long before_[(_NSIG - 1 + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))];
#else
  sigset_t before_;
#endif
};

}   // namespace quarnelbrook::detail
