// Faults from outside while the real program runs in a pseudo-terminal: the
// terminal hung up while the program waits for a key and while it is stuck
// writing, every signal that ends it, SIGTERM in the middle of a Delay, a
// settings file that is no regular file, a limit on the file size, and a
// burst of typed-ahead keys; and where each way out leaves the terminal:
// quitting in too small a window, a kill from outside, a failure at start-up.
// Each run has a fresh working directory, which must be empty afterwards.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program that busy-loops after a fault uses a second of processor time
// in a second; a whole run here uses a few hundredths.
constexpr double kMaxCpuSeconds = 0.5;
constexpr int kPromptMs = 1000;   // "at once": well under this

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The system call the process is blocked in (x86-64 numbers in
// /proc/<pid>/syscall), or -1 when it is running or cannot be read.
long BlockedInSyscall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (...) {
    return -1;
  }
}

bool WaitUntilBlockedIn(pid_t pid, std::initializer_list<long> calls, int max_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(max_ms);
  while (Clock::now() < end) {
    const long call = BlockedInSyscall(pid);
    for (long c : calls) {
      if (call == c) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// True once the process has ended, reaped or not.
bool HasEnded(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ||
         stat[name_end + 2] == 'Z' || stat[name_end + 2] == 'X';
}

constexpr long kSysRead = 0, kSysWrite = 1, kSysPoll = 7, kSysNanosleep = 35,
               kSysClockNanosleep = 230, kSysPpoll = 271;

// Starts the program with a signal ignored from the start, as under nohup.
PtyOptions IgnoringSignal(int signal_number) {
  PtyOptions options;
  options.in_child = [signal_number] { signal(signal_number, SIG_IGN); };
  return options;
}

// The number of keys the probe says it read, or -1.
int KeyCount(const PtySession& session) {
  const std::string row = session.RowText(12);
  return row.rfind("Keys: ", 0) == 0 ? std::stoi(row.substr(6)) : -1;
}

class UidemoFaults : public ::testing::Test {
 protected:
  // Starts uidemo and goes on from the title to the menu.
  static void ToTheMenu(PtySession& session) {
    ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR TO CONTINUE")) << session.ScreenText();
    session.Settle();
    session.Type(" ");
    ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
    session.Settle();
  }

  // From the title to "Is this OK?" on the colour screen, blue chosen.
  static void ToTheColoursQuestion(PtySession& session) {
    ASSERT_NO_FATAL_FAILURE(ToTheMenu(session));
    session.Type("4\r");
    ASSERT_TRUE(session.WaitForText("CHANGE COLORS")) << session.ScreenText();
    session.Settle();
    session.Type("1\r\r");
    ASSERT_TRUE(session.WaitForText("Is this OK? (Y/N)")) << session.ScreenText();
    session.Settle();
  }

  // Waits for the end: how long it took, and the wait status.
  struct Ending {
    std::optional<int> status;
    int ms;
  };
  static Ending WaitForEnd(PtySession& session) {
    const auto start = Clock::now();
    const std::optional<int> status = session.WaitExit(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return {status, static_cast<int>(took.count())};
  }

  // The program ended, killed by `signal_number`.
  static void ExpectEndedBySignal(const std::optional<int>& status, int signal_number) {
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number)
        << DescribeStatus(*status);
  }

  static void ExpectTerminalRestored(const PtySession& session) {
    const termios after = session.Modes();
    const termios& before = session.ModesBefore();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_FALSE(session.AlternateScreen());
  }

  // What a shell prints next is in the terminal's own colours and wraps at
  // the line end: the restore string got through.
  static void ExpectTheScreenPartRestored(PtySession& session) {
    session.PrintAfter("\x1b[H" + std::string(80, 'A') + "BB");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(2).substr(0, 2), "BB") << "auto-wrap still off";
    EXPECT_EQ(session.ColorsAt(1, 1).text, -1) << "the program's colours still on";
    EXPECT_EQ(session.ColorsAt(1, 1).background, -1) << "the program's colours still on";
    EXPECT_FALSE(session.BracketedPaste());
  }

  // How uidemo starts: with the hang-up signal ignored from the start, as
  // under nohup, or as it comes.
  static PtyOptions StartOptions(bool hang_up_ignored) {
    return hang_up_ignored ? IgnoringSignal(SIGHUP) : PtyOptions{};
  }

  // With the hang-up signal as it comes, the program dies of it; with it
  // ignored, the failed read or write ends the program with its report code.
  static void ExpectEndedByHangUp(const std::optional<int>& status, bool signal_ignored) {
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    if (!signal_ignored) {
      ExpectEndedBySignal(status, SIGHUP);
    } else {
      ASSERT_TRUE(WIFEXITED(*status)) << DescribeStatus(*status);
      EXPECT_TRUE(WEXITSTATUS(*status) == 100 || WEXITSTATUS(*status) == 101)
          << DescribeStatus(*status);
    }
  }

  // Hangs up: the program ends at once, without a busy loop, leaving no file.
  void ExpectAHangUpEndsItAtOnce(PtySession& session, bool hang_up_ignored, double cpu_before) {
    session.HangUp();
    const Ending end = WaitForEnd(session);
    ExpectEndedByHangUp(end.status, hang_up_ignored);
    EXPECT_LT(end.ms, kPromptMs);
    EXPECT_LT(ChildrenCpuSeconds() - cpu_before, kMaxCpuSeconds) << "a busy loop";
    EXPECT_TRUE(dir_.Entries().empty());
  }

  // The terminal as the next program finds it: the cursor at the start of
  // an empty line with nothing below it, and what is printed there lands
  // there, in the terminal's own colours.
  static void ExpectACleanLine(PtySession& session) {
    const int row = session.CursorRow();
    EXPECT_EQ(session.CursorColumn(), 1);
    for (int r = row; r <= session.Rows(); ++r) {
      EXPECT_EQ(session.RowText(r).find_first_not_of(' '), std::string::npos)
          << "row " << r << " of\n"
          << session.ScreenText();
    }
    session.PrintAfter("$ next");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(row).substr(0, 6), "$ next") << session.ScreenText();
    EXPECT_EQ(session.ColorsAt(1, row).background, -1);
  }

  ScratchDirectory dir_;
};

TEST_F(UidemoFaults, QuittingWhileTheWindowIsTooSmallLeavesACleanLineBelowTheNotice) {
  PtySession session({UIDEMO_PATH});
  ToTheMenu(session);
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("Please enlarge the window to 80x24.")) << session.ScreenText();
  session.Settle();
  session.Type("\x1b");   // the quit question, unseen
  session.Settle(100, 1000);
  session.Type("y");
  const Ending end = WaitForEnd(session);
  ASSERT_TRUE(end.status.has_value());
  ASSERT_TRUE(WIFEXITED(*end.status)) << DescribeStatus(*end.status);
  EXPECT_EQ(WEXITSTATUS(*end.status), 0);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.RowText(1).substr(0, 35), "Please enlarge the window to 80x24.");
  EXPECT_EQ(session.CursorRow(), 2);
  ExpectACleanLine(session);
}

// Killed while a field is being edited: the screen stays, and the shell's
// next words start on a line of their own below it, not behind the field.
TEST_F(UidemoFaults, AKillFromOutsideLeavesACleanLineBelowTheScreen) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    PtySession session({UIDEMO_PATH});
    ToTheMenu(session);
    session.Type("2\r");
    ASSERT_TRUE(session.WaitForText("SCREEN 1 -- STRINGS")) << session.ScreenText();
    session.Type("abc");
    ASSERT_TRUE(session.WaitForText("First name: abc")) << session.ScreenText();
    session.Settle();
    ASSERT_EQ(session.CursorRow(), 8);
    session.Signal(signal_number);
    const Ending end = WaitForEnd(session);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, signal_number));
    ExpectTerminalRestored(session);
    EXPECT_NE(session.RowText(8).find("First name: abc"), std::string::npos);
    EXPECT_EQ(session.CursorRow(), 15);   // below "Zip:" on row 14
    ExpectACleanLine(session);
  }
}

// A start-up failure before anything is drawn: the message comes at once,
// where the shell left the cursor, and what the terminal showed stays. The
// program ends right after it asked the terminal about the keyboard
// protocol: the answer is not left for the shell, whose next line is what
// is typed and nothing more.
TEST_F(UidemoFaults, AFailureAtStartUpShowsItsMessageWithoutPaintingTheScreen) {
  WriteFileBytes("IO23.CFG", std::vector<uint8_t>(100, 0));
  PtyOptions options{80, 25, {}, "", "earlier output\n$ uidemo\n"};
  options.answers_keyboard_question = true;
  PtySession session({UIDEMO_PATH}, options);
  const Ending end = WaitForEnd(session);
  ASSERT_TRUE(end.status.has_value());
  ASSERT_TRUE(WIFEXITED(*end.status)) << DescribeStatus(*end.status);
  EXPECT_EQ(WEXITSTATUS(*end.status), 100);
  EXPECT_LT(end.ms, kPromptMs);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.RowText(1).substr(0, 15), "earlier output ");
  EXPECT_EQ(session.RowText(2).substr(0, 9), "$ uidemo ");
  EXPECT_EQ(session.RowText(3).substr(0, 35), "Runtime error 100 at LoadSettings. ");
  EXPECT_EQ(session.CursorRow(), 4);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(session.ColorsAt(column, row).background, -1)
          << "painted at " << column << "," << row;
    }
  }
  ExpectACleanLine(session);
  EXPECT_EQ(session.NextReaderGets("next\n"), "next\n");
}

TEST_F(UidemoFaults, AHangUpWhileWaitingForAKeyEndsTheProgramAtOnce) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "hang-up signal ignored" : "hang-up signal as it comes");
    const double cpu_before = ChildrenCpuSeconds();
    PtySession session({UIDEMO_PATH}, StartOptions(ignored));
    ToTheMenu(session);
    // The wait for a key is a read of its own; a poll where the terminal
    // could not be opened again.
    ASSERT_TRUE(WaitUntilBlockedIn(session.Pid(), {kSysRead, kSysPoll, kSysPpoll}, 2000))
        << "not waiting for a key";

    ExpectAHangUpEndsItAtOnce(session, ignored, cpu_before);
  }
}

// Menu choice 1 and back, over and over, without reading the terminal: the
// instructions and the menu are each drawn whole, and soon the terminal
// holds no more. The program draws when it waits, so the keys go a screen
// at a time. True once the program is blocked writing.
bool FillTheTerminal(PtySession& session) {
  for (int i = 0; i < 500; ++i) {
    session.Type(i % 2 == 0 ? "1\r" : " ");
    if (WaitUntilBlockedIn(session.Pid(), {kSysWrite}, 5)) return true;
  }
  return WaitUntilBlockedIn(session.Pid(), {kSysWrite}, 1000);
}

TEST_F(UidemoFaults, AHangUpWhileTheProgramIsStuckWritingEndsItAtOnce) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "hang-up signal ignored" : "hang-up signal as it comes");
    const double cpu_before = ChildrenCpuSeconds();
    PtySession session({UIDEMO_PATH}, StartOptions(ignored));
    ToTheMenu(session);
    ASSERT_TRUE(FillTheTerminal(session))
        << "never blocked writing; in call " << BlockedInSyscall(session.Pid());

    ExpectAHangUpEndsItAtOnce(session, ignored, cpu_before);
  }
}

TEST_F(UidemoFaults, SigtermWhileStuckWritingEndsTheProgramAtOnce) {
  // Filled by the program's own screens, the terminal may still take a
  // short write, such as the restore string; filled to the last spare
  // buffer first, it takes none, and the restore must give up waiting.
  for (bool full_to_the_last_byte : {false, true}) {
    SCOPED_TRACE(full_to_the_last_byte ? "terminal full to the last byte"
                                       : "terminal filled by the program");
    PtySession session({UIDEMO_PATH});
    ToTheMenu(session);
    if (full_to_the_last_byte) {
      ASSERT_GT(session.FillOutput(), 0u);
      session.Type("1\r");   // the instructions page, which the terminal cannot take
      ASSERT_TRUE(WaitUntilBlockedIn(session.Pid(), {kSysWrite}, 2000)) << "never blocked writing";
    } else {
      ASSERT_TRUE(FillTheTerminal(session)) << "never blocked writing";
    }
    session.Signal(SIGTERM);
    // Nothing is read from the terminal until the program has ended.
    const auto start = Clock::now();
    bool running = true;
    while (running && Clock::now() - start < std::chrono::milliseconds(kPromptMs)) {
      running = !HasEnded(session.Pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Ending end = WaitForEnd(session);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, SIGTERM));
    EXPECT_FALSE(running) << "still blocked " << kPromptMs << " ms after SIGTERM";
    const termios after = session.Modes();
    EXPECT_EQ(after.c_lflag, session.ModesBefore().c_lflag);
    EXPECT_EQ(after.c_iflag, session.ModesBefore().c_iflag);
    // What was queued for the terminal gave way to the restore string: once
    // the terminal reads again, the reset is what it gets, not the rest of an
    // update cut off in an escape sequence.
    session.Settle(50, 1000);
    // The whole reset, to its last byte, is what the terminal read last: the
    // colours (before the way to the clean line, when there is one), then
    // the modes.
    const std::string modes = "\x1b[?7h\x1b[?25h\x1b[?2004l";
    const std::string& output = session.Output();
    ASSERT_GE(output.size(), modes.size());
    EXPECT_EQ(output.substr(output.size() - modes.size()), modes);
    const size_t colours = output.rfind("\x1b[0m");
    ASSERT_NE(colours, std::string::npos);
    ASSERT_LE(colours + 4, output.size() - modes.size());
    const std::string between =
        output.substr(colours + 4, output.size() - modes.size() - (colours + 4));
    EXPECT_EQ(between.find_first_not_of("\x1b[0123456789;HJ\n"), std::string::npos)
        << "only the way to the clean line between the colours and the modes: " << between;
    EXPECT_TRUE(session.CursorVisible());
    ExpectTheScreenPartRestored(session);
  }
}

// Every signal whose default action ends the program: the terminal is put
// back first, then the signal ends it as it would have.
std::vector<std::pair<int, const char*>> DeadlySignals() {
  std::vector<std::pair<int, const char*>> signals = {
      {SIGTERM, "SIGTERM"},   {SIGHUP, "SIGHUP"},     {SIGINT, "SIGINT"},
      {SIGQUIT, "SIGQUIT"},   {SIGABRT, "SIGABRT"},   {SIGSEGV, "SIGSEGV"},
      {SIGBUS, "SIGBUS"},     {SIGFPE, "SIGFPE"},     {SIGILL, "SIGILL"},
      {SIGPIPE, "SIGPIPE"},   {SIGXCPU, "SIGXCPU"},   {SIGXFSZ, "SIGXFSZ"},
      {SIGSYS, "SIGSYS"},     {SIGTRAP, "SIGTRAP"},   {SIGUSR1, "SIGUSR1"},
      {SIGUSR2, "SIGUSR2"},   {SIGALRM, "SIGALRM"},   {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},   {SIGRTMIN, "SIGRTMIN"}, {SIGRTMIN + 5, "SIGRTMIN+5"},
      {SIGRTMAX, "SIGRTMAX"},
  };
#ifdef __linux__
  signals.emplace_back(SIGIO, "SIGIO");   // ignored by default elsewhere
  // The kernel's first real-time signals, which the C library keeps for
  // itself (its SIGRTMIN lies above them).
  for (int number = 32; number < SIGRTMIN; ++number) {
    signals.emplace_back(number, number == 32 ? "signal 32" : "signal 33");
  }
#endif
#ifdef SIGSTKFLT
  signals.emplace_back(SIGSTKFLT, "SIGSTKFLT");
#endif
#ifdef SIGPWR
  signals.emplace_back(SIGPWR, "SIGPWR");
#endif
  return signals;
}

TEST_F(UidemoFaults, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  for (const auto& [number, name] : DeadlySignals()) {
    SCOPED_TRACE(name);
    PtySession session({UIDEMO_PATH});
    ToTheMenu(session);
    session.Signal(number);
    const Ending end = WaitForEnd(session);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, number));
    EXPECT_LT(end.ms, kPromptMs);
    ExpectTerminalRestored(session);
    ExpectTheScreenPartRestored(session);
    EXPECT_TRUE(dir_.Entries().empty());
  }
}

// A signal the parent set to be ignored stays ignored: the program goes on
// taking keys (a refused letter clicks, a bell without a speaker).
TEST_F(UidemoFaults, ASignalTheParentIgnoresStaysIgnored) {
  const std::pair<int, const char*> kIgnored[] = {
      {SIGUSR1, "SIGUSR1"}, {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},   {SIGXFSZ, "SIGXFSZ"},
      {SIGTSTP, "SIGTSTP"}, {SIGTTOU, "SIGTTOU"}, {SIGRTMIN, "SIGRTMIN"},
  };
  for (const auto& [number, name] : kIgnored) {
    SCOPED_TRACE(name);
    PtySession session({UIDEMO_PATH}, IgnoringSignal(number));
    ToTheMenu(session);
    const int bells = session.Bells();
    session.Signal(number);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.Type("x");
    session.Settle(200, 2000);
    EXPECT_FALSE(HasEnded(session.Pid()));
    EXPECT_EQ(session.Modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "no longer raw";
    EXPECT_EQ(session.Bells(), bells + 1) << "no longer taking keys";

    session.Signal(SIGTERM);
    const Ending end = WaitForEnd(session);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, SIGTERM));
    ExpectTerminalRestored(session);
  }
}

TEST_F(UidemoFaults, SigtermDuringADelayEndsTheProgramAtOnceAndRestoresTheTerminal) {
  PtySession session({UIDEMO_PATH});
  ToTheMenu(session);
  // Letters in the menu field are refused: each one clicks, a tone and a
  // Delay of 100 ms.
  session.Type("xxxxxxxxxxxxxxxxxxxx");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ASSERT_TRUE(WaitUntilBlockedIn(session.Pid(),
                                 {kSysPoll, kSysPpoll, kSysNanosleep, kSysClockNanosleep}, 1000));
  const double cpu_before = ChildrenCpuSeconds();
  session.Signal(SIGTERM);
  const Ending end = WaitForEnd(session);
  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, SIGTERM));
  EXPECT_LT(end.ms, 100) << "waited for the Delay to end";
  EXPECT_LT(ChildrenCpuSeconds() - cpu_before, kMaxCpuSeconds);
  session.Settle(50, 1000);
  ExpectTerminalRestored(session);
  EXPECT_TRUE(dir_.Entries().empty());
}

// Letters in the menu field are refused, each with a click of 100 ms (a
// bell here, without a speaker). Pasted, twenty of them click once and take
// no time; typed by hand, each clicks.
TEST_F(UidemoFaults, APastedRunOfRefusedKeysClicksOnceAndTypedOnesEach) {
  PtySession session({UIDEMO_PATH});
  ToTheMenu(session);
  ASSERT_TRUE(session.BracketedPaste());

  const int before_paste = session.Bells();
  const auto start = Clock::now();
  session.Type("\x1b[200~" + std::string(20, 'x') + "\x1b[201~");
  session.Type("1\r");   // on to the instructions once the paste is done
  ASSERT_TRUE(session.WaitForText("COMMAND")) << session.ScreenText();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  session.Settle();
  EXPECT_EQ(session.Bells(), before_paste + 1);
  EXPECT_LT(took.count(), 1000) << "the clicks of the paste took their time";

  session.Type(" ");
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
  session.Settle();
  const int before_typing = session.Bells();
  for (int i = 0; i < 3; ++i) {
    session.Type("x");
    session.Settle(150, 2000);
  }
  EXPECT_EQ(session.Bells(), before_typing + 3);
}

// Terminal strings of some kilobytes (a long title, a clipboard reply)
// arriving while a field is edited type nothing into it and click nothing.
TEST_F(UidemoFaults, ALongTerminalStringTypesNothing) {
  const std::string kStrings[] = {
      "\x1b]0;" + std::string(4111, 'Q') + "\a",
      "\x1b]52;c;" + std::string(4300, 'Q') + "\x1b\\",
      "\x1bP" + std::string(5000, 'Q') + "\x1b\\",
      "\x1b_" + std::string(5000, 'Q') + "\x18",
  };
  PtySession session({UIDEMO_PATH});
  ToTheMenu(session);
  session.Type("2\r");
  ASSERT_TRUE(session.WaitForText("SCREEN 1 -- STRINGS")) << session.ScreenText();
  session.Settle();
  const int bells = session.Bells();
  for (const std::string& bytes : kStrings) session.Type(bytes);
  session.Type("abc");
  ASSERT_TRUE(session.WaitForText("First name: abc")) << session.ScreenText();
  session.Settle();
  EXPECT_EQ(session.ScreenText().find("QQ"), std::string::npos) << session.ScreenText();
  EXPECT_EQ(session.Bells(), bells);
}

// Something other than a regular file as "IO23.CFG" at the start: nothing
// is read from it and nothing waits on it; the program starts at once in the
// default colours, and the keys typed reach the title screen.
TEST_F(UidemoFaults, ASettingsFileThatIsNoRegularFileGivesTheDefaultsAtOnce) {
  struct Case {
    const char* name;
    void (*make)();
  };
  const Case kCases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("IO23.CFG", 0666), 0); }},
      {"a link to the terminal", [] { ASSERT_EQ(symlink("/dev/tty", "IO23.CFG"), 0); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    unlink("IO23.CFG");
    ASSERT_NO_FATAL_FAILURE(c.make());
    PtySession session({UIDEMO_PATH});
    ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR TO CONTINUE", 3000)) << session.ScreenText();
    session.Settle();
    EXPECT_EQ(session.ColorsAt(31, 6).text, 7);
    EXPECT_EQ(session.ColorsAt(31, 6).background, 0);
    session.Type(" ");
    ASSERT_TRUE(session.WaitForText("MAIN MENU", 3000)) << session.ScreenText();
    session.Settle();
    session.Type("\x1b");
    ASSERT_TRUE(session.WaitForText("QUIT NOW?", 3000)) << session.ScreenText();
    session.Type("y");
    const Ending end = WaitForEnd(session);
    ASSERT_TRUE(end.status.has_value());
    EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == 0)
        << DescribeStatus(*end.status);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"IO23.CFG"});
  }
}

// Started with no room for any file ("ulimit -f 0"), a save of changed
// colours ends with the run-time failure and its error number, the terminal
// restored and the old file as it was, with nothing beside it.
TEST_F(UidemoFaults, ASaveBeyondTheFileSizeLimitEndsWithItsErrorNumber) {
  const std::vector<uint8_t> old_record = SettingsRecord(0, 7);
  WriteFileBytes("IO23.CFG", old_record);
  PtyOptions no_room;
  no_room.in_child = [] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  PtySession session({UIDEMO_PATH}, no_room);
  ASSERT_NO_FATAL_FAILURE(ToTheColoursQuestion(session));
  session.Type("y");
  const Ending end = WaitForEnd(session);
  ASSERT_TRUE(end.status.has_value()) << "still running after the save";
  EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == EFBIG)
      << DescribeStatus(*end.status);
  session.Settle(50, 1000);
  EXPECT_NE(session.ScreenText().find("Runtime error 027 at SaveSettings."), std::string::npos)
      << session.ScreenText();
  ExpectTerminalRestored(session);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"IO23.CFG"});
  EXPECT_EQ(ReadFileBytes("IO23.CFG"), old_record);
}

// A save that fails while the terminal reads nothing: the program ends by
// itself all the same, and a signal sent while its end waits on the
// terminal ends it at once, as the signal would anywhere else. Either way
// the terminal, once it reads again, gets the reset and the failure line.
TEST_F(UidemoFaults, ASaveThatFailsWhileTheTerminalReadsNothingStillEnds) {
  struct Case {
    const char* name;
    int signal_number;   // 0: none
  };
  constexpr Case kCases[] = {
      {"no signal", 0},   {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},
      {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT},
  };
  PtyOptions no_room;
  no_room.in_child = [] {
    const rlimit no_bytes{0, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &no_bytes);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PtySession session({UIDEMO_PATH}, no_room);
    ASSERT_NO_FATAL_FAILURE(ToTheColoursQuestion(session));
    ASSERT_GT(session.FillOutput(), 0u);
    session.Type("y");   // the echo, the failure and the end wait on the terminal
    if (c.signal_number != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      session.Signal(c.signal_number);
    }
    // Nothing is read from the terminal until the program has ended.
    const auto start = Clock::now();
    bool running = true;
    while (running && Clock::now() - start < std::chrono::milliseconds(2 * kPromptMs)) {
      running = !HasEnded(session.Pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(running) << "still waiting on the terminal " << 2 * kPromptMs << " ms on";
    const Ending end = WaitForEnd(session);
    if (c.signal_number != 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignal(end.status, c.signal_number));
    } else {
      ASSERT_TRUE(end.status.has_value());
      EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == EFBIG)
          << DescribeStatus(*end.status);
    }
    session.Settle(50, 1000);
    ExpectTerminalRestored(session);
    if (c.signal_number == 0) {
      EXPECT_NE(session.ScreenText().find("Runtime error 027 at SaveSettings."), std::string::npos)
          << session.ScreenText();
    }
    ExpectTheScreenPartRestored(session);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{}) << "a temporary file left";
  }
}

// The probe lists every code it reads and redraws its list for each: 10,000
// keys typed in one go, far faster than it redraws, arrive all and in order.
// (Before a program has the terminal in raw mode, the terminal driver keeps
// at most 4095 bytes of a line; that limit is the system's, not ours.)
TEST_F(UidemoFaults, TenThousandKeysTypedAheadArriveAllAndInOrder) {
  PtySession session({PROBE_PATH});
  ASSERT_TRUE(session.WaitForText("Keys: 0 "));
  std::string keys;
  for (int i = 0; i < 10000; ++i) keys.push_back(static_cast<char>('a' + (i * 7 + i / 26) % 26));
  session.Type(keys);
  // A slow build takes its time over the redraws: wait as long as the count
  // goes up.
  for (int count = 0; !session.WaitForText("Keys: 10000 ", 5000);) {
    const int now = KeyCount(session);
    ASSERT_GT(now, count) << "no key arrived for 5 s\n" << session.ScreenText();
    count = now;
  }
  session.Settle();

  std::string listed;
  for (int row = 13; row < 22; ++row) listed += session.RowText(row).substr(0, 79);
  std::istringstream in(listed);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  ASSERT_GT(codes.size(), 100u);
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t typed = keys.size() - codes.size() + i;
    ASSERT_EQ(codes[i], keys[typed]) << "key " << typed;
  }
  EXPECT_EQ(session.RowText(12).substr(0, 12), "Keys: 10000 ");
}

}   // namespace
