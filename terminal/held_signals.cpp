#include "terminal/held_signals.h"

#include <signal.h>
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstring>

namespace quarnelbrook::detail {

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

}   // namespace

#if defined(__linux__)

// The kernel's call, not the C library's: the C library takes its own
// signals out of every mask it is given.
HeldSignals::HeldSignals() {
  constexpr size_t kBitsPerWord = 8 * sizeof(unsigned long);
  unsigned long held[sizeof before_ / sizeof before_[0]];
  std::memset(held, 0xFF, sizeof held);
  for (int fault : kFaults)
    held[(fault - 1) / kBitsPerWord] &= ~(1UL << ((fault - 1) % kBitsPerWord));
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, held, before_, _NSIG / 8);
}

HeldSignals::~HeldSignals() {
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, before_, nullptr, _NSIG / 8);
}

#else

HeldSignals::HeldSignals() {
  sigset_t held;
  sigfillset(&held);
  for (int fault : kFaults) sigdelset(&held, fault);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

#endif

}   // namespace quarnelbrook::detail
