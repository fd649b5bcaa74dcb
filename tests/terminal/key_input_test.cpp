// The wait for a key, ended by a resize however near the read it comes:
// with the keys read from a file of the session's own, and from standard
// input where the terminal cannot be opened again.
#include "terminal/key_input.h"

#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "terminal/tty_session.h"
#include "tests/support/wait_status.h"

using namespace quarnelbrook::detail;

namespace {

// What the child on the pseudo-terminal found; 0 when all held.
enum WakeFault {
  kNoSession = 10,
  kReadNotEnded,   // a wake-up before the read, and the read waited on
  kNoRedrawRequest,
  kLeftNonBlocking,   // the wait after a wake-up would spin
  kKeyLost,
  kWaitNotEnded,     // a wake-up during the read, and the read waited on
  kOtherFile,        // the keys not read from the file the case is about
  kCannotHide,       // no mount namespace here to hide the terminals in
  kTimedWaitWrong,   // a wait with a time limit: its end not told from a wake-up's
};

void Interrupt(pthread_t reader) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pthread_kill(reader, SIGWINCH);
}

// In a child whose standard input and output are the pty's other side.
// With `terminals_hidden`, the pty cannot be opened a second time (as for
// a user who may not open the terminal they were given), and the keys are
// read from standard input.
[[noreturn]] void WaitForKeysAcrossWakeUps(bool terminals_hidden) {
  if (terminals_hidden && (unshare(CLONE_NEWNS) != 0 ||
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                           mount("none", "/dev/pts", "tmpfs", 0, nullptr) != 0)) {
    _exit(kCannotHide);
  }
  if (!StartTtySession()) _exit(kNoSession);
  if ((KeyDescriptor() == STDIN_FILENO) != terminals_hidden) _exit(kOtherFile);
  char bytes[16];
  // The signal lands after the caller looked for a redraw request and
  // before it reads: the read must not wait for a key.
  raise(SIGWINCH);
  if (ReadKeys(bytes, sizeof bytes) != 0) _exit(kReadNotEnded);
  if (!TakeRedrawRequest()) _exit(kNoRedrawRequest);
  if ((fcntl(KeyDescriptor(), F_GETFL) & O_NONBLOCK) != 0) _exit(kLeftNonBlocking);
  // The parent types "k" once it sees the "r" below.
  if (write(STDOUT_FILENO, "r", 1) != 1) _exit(kNoSession);
  if (ReadKeys(bytes, sizeof bytes) != 1 || bytes[0] != 'k') _exit(kKeyLost);
  // A resize while the read waits ends it too.
  std::thread interrupter(Interrupt, pthread_self());
  const ssize_t n = ReadKeys(bytes, sizeof bytes);
  interrupter.join();
  if (n != 0 || !TakeRedrawRequest()) _exit(kWaitNotEnded);
  // The wait for the rest of a sequence: its time runs out with nothing
  // sent, and a wake-up ends it early.
  if (ReadKeys(bytes, sizeof bytes, 20) != kNoKeysInTime) _exit(kTimedWaitWrong);
  raise(SIGWINCH);
  if (ReadKeys(bytes, sizeof bytes, 10000) != 0 || !TakeRedrawRequest()) _exit(kTimedWaitWrong);
  EndTtySession();
  _exit(0);
}

// Runs the child on a pty, typing its key when it asks; its wait status,
// or a kill's after 10 s of a wait that never ended.
int StatusOnAPty(bool terminals_hidden) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    WaitForKeysAcrossWakeUps(terminals_hidden);
  }
  close(slave);
  std::string seen;
  int status = 0;
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  for (;;) {
    char bytes[256];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n > 0) seen.append(bytes, static_cast<size_t>(n));
    if (!typed && seen.find('r') != std::string::npos) {
      typed = write(master, "k", 1) == 1;
    }
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(master);
  return status;
}

TEST(KeyInputTest, AWakeUpEndsTheWaitForAKeyWhereverItComes) {
  for (bool terminals_hidden : {false, true}) {
    SCOPED_TRACE(terminals_hidden ? "keys read from standard input"
                                  : "keys read from a file of its own");
    const int status = StatusOnAPty(terminals_hidden);
    ASSERT_NE(status, -1) << "no pty";
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotHide) {
      GTEST_SKIP() << "cannot make a mount namespace to hide the terminals in (root's right)";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
  }
}

}   // namespace
