#include "terminal/speaker.h"

#include <signal.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/kd.h>
#include <sys/ioctl.h>
#endif

namespace quarnelbrook::detail {

namespace {

bool present = false;
volatile sig_atomic_t sounding = 0;   // read by the restore in a signal handler

#ifdef __linux__
constexpr long kTimerHz = 1193180;   // the PC timer that divides down to the pitch
#endif

}   // namespace

bool ProbeSpeaker() {
#ifdef __linux__
  int keyboard_type = 0;
  present = ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboard_type) == 0;   // only a console answers
#else
  present = false;
#endif
  return present;
}

bool StartSpeaker(uint16_t hz) {
#ifdef __linux__
  if (present && hz > 0 && ioctl(STDOUT_FILENO, KIOCSOUND, kTimerHz / hz) == 0) {
    sounding = 1;
    return true;
  }
#else
  (void)hz;
#endif
  return false;
}

void StopSpeaker() {
#ifdef __linux__
  if (sounding) ioctl(STDOUT_FILENO, KIOCSOUND, 0);
#endif
  sounding = 0;
}

}   // namespace quarnelbrook::detail
