#include "terminal/terminal_signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <cstring>

#include "terminal/key_input.h"
#include "terminal/tty_session.h"

namespace quarnelbrook::detail {

namespace {

// Every signal whose default action ends the process; the real-time
// signals, which end it too, are added where they are installed.
constexpr int kFatalSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGPIPE,
    SIGXCPU,   SIGXFSZ, SIGSYS, SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef __linux__
    SIGIO,   // SIGPOLL too: one signal here. Elsewhere its default is to be ignored.
#endif
};

// Gives the signal its default action again; for a signal the C library
// keeps for itself, through the kernel's own call (all zeros is the
// default action there). Safe in a signal handler.
void SetDefaultAction(int signal_number) {
  if (signal(signal_number, SIG_DFL) != SIG_ERR) return;
#if defined(__linux__)
  alignas(16) const unsigned char default_action[64] = {};
  syscall(SYS_rt_sigaction, signal_number, default_action, nullptr, _NSIG / 8);
#endif
}

void OnFatalSignal(int signal_number) {
  GiveTtyBackForGood(RestoreWait::kLimited);
  SetDefaultAction(signal_number);
  // Delivered with the default action once this returns. The C library's
  // raise refuses the signals it keeps; kill does not.
  if (raise(signal_number) != 0) kill(getpid(), signal_number);
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  RequestRedraw();
  errno = saved_errno;
}

// Whether the program's process group has the terminal. A terminal that
// does not say counts as ours. Safe in a signal handler.
bool InForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

// A stop request from outside (Ctrl+Z is a key here), or the system's stop
// of a process in the background that reads the terminal or changes its
// modes: the shell gets its terminal back while the program is stopped.
// SIGSTOP, unlike the others, stops a process whose group has no shell too.
// The stop signals are held while this runs, so the restore's own change of
// the modes cannot stop it half-way. A terminal that refuses raw mode on the
// way back leaves nothing to do here: the keys read as they come.
void OnStop(int) {
  const int saved_errno = errno;
  GiveTtyBack(RestoreWait::kAsLongAsItTakes);
  raise(SIGSTOP);
  // Continued. In the background the terminal is the shell's: the program
  // takes it again when it is brought back to the foreground.
  if (!TtyTaken() && !TtyGivenBackForGood() && InForeground()) (void)TakeTty();
  errno = saved_errno;
}

// Continued, after our own stop or an outside SIGSTOP: the modes and the
// screen may have been changed meanwhile.
void OnContinue(int) {
  if (TtyGivenBackForGood()) return;
  const int saved_errno = errno;
  if (InForeground()) {
    (void)TakeTty();
    RequestRedraw();
  }
  errno = saved_errno;
}

// The signals that stop the program and give the terminal back.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  // A stop ends the call it came in: a read the system stopped in the
  // background would otherwise go on waiting once the program is back in
  // the foreground, and the redraw wait with it until a key came.
  if (handler == OnStop) action.sa_flags = SA_ONSTACK;
  sigaction(signal_number, &action, nullptr);
}

// A signal the caller ignores (a run under nohup) stays ignored.
void HandleUnlessIgnored(int signal_number, void (*handler)(int)) {
  struct sigaction before {};
  if (sigaction(signal_number, nullptr, &before) != 0) return;   // not a signal here
  if (before.sa_handler != SIG_IGN) Handle(signal_number, handler);
}

#if defined(__linux__) && !defined(__mips__)
// The C library keeps the kernel's first real-time signals for itself (its
// SIGRTMIN lies above them) and refuses handlers for them, but the kernel
// delivers them from outside all the same, and by default they end the
// process. Those the C library has not taken (still at their default) get
// the fatal handler through the kernel's own call. Its description of a
// handler is the kernel's, not the C library's: it is copied whole from a
// fatal signal the C library installed, so that the handler returns through
// the C library's own path. (Only where the handler is the description's
// first field, as it is everywhere but on MIPS.)
void HandleReservedSignals() {
  constexpr int kFirstRealTimeSignal = 32;
  constexpr size_t kSignalSetBytes = _NSIG / 8;
  alignas(16) unsigned char fatal[64] = {};   // a kernel sigaction is smaller
  bool found = false;
  for (int signal_number : kFatalSignals) {
    struct sigaction installed {};
    if (sigaction(signal_number, nullptr, &installed) == 0 &&
        installed.sa_handler == OnFatalSignal) {
      found = syscall(SYS_rt_sigaction, signal_number, nullptr, fatal, kSignalSetBytes) == 0;
      break;
    }
  }
  if (!found) return;
  for (int signal_number = kFirstRealTimeSignal; signal_number < SIGRTMIN; ++signal_number) {
    alignas(16) unsigned char before[64] = {};
    if (syscall(SYS_rt_sigaction, signal_number, nullptr, before, kSignalSetBytes) != 0) continue;
    void (*handler)(int) = nullptr;
    std::memcpy(&handler, before, sizeof handler);
    if (handler != SIG_DFL) continue;   // ignored, or the C library's
    syscall(SYS_rt_sigaction, signal_number, fatal, nullptr, kSignalSetBytes);
  }
}
#else
void HandleReservedSignals() {}
#endif

}   // namespace

void InstallSignalHandlers() {
  static char alternate_stack[64 * 1024];   // a stack overflow still restores
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  for (int signal_number : kFatalSignals) HandleUnlessIgnored(signal_number, OnFatalSignal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    HandleUnlessIgnored(signal_number, OnFatalSignal);
  }
#endif
  HandleReservedSignals();
  for (int signal_number : kStopSignals) HandleUnlessIgnored(signal_number, OnStop);
  // Neither ends nor stops the program: handled whatever the caller set.
  Handle(SIGWINCH, OnWindowChange);
  Handle(SIGCONT, OnContinue);
}

}   // namespace quarnelbrook::detail
