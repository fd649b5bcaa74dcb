// Faults from outside while the real program runs in a pseudo-terminal: the
// terminal hung up while the program waits for a key and while it is stuck
// writing, SIGTERM in the middle of a Delay, a settings file that is no
// regular file, a limit on the file size, and a burst of typed-ahead keys.
// Each run has a fresh working directory, which must be empty afterwards.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/scratch_directory.h"
#include "e2e/pty_session.h"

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

constexpr long kSysWrite = 1, kSysPoll = 7, kSysNanosleep = 35, kSysClockNanosleep = 230,
               kSysPpoll = 271;

// Ignores SIGHUP in this process while it lives, so that the program it
// starts inherits the ignored signal, as under nohup.
class IgnoreHangUpSignal {
 public:
  explicit IgnoreHangUpSignal(bool on) : on_(on) {
    if (on_) previous_ = signal(SIGHUP, SIG_IGN);
  }
  ~IgnoreHangUpSignal() {
    if (on_) signal(SIGHUP, previous_);
  }

 private:
  bool on_;
  sighandler_t previous_ = SIG_DFL;
};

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

  // Starts uidemo with the hang-up signal ignored from the start, as under
  // nohup, or as it comes.
  static void StartUidemo(std::optional<PtySession>& session, bool hang_up_ignored) {
    IgnoreHangUpSignal nohup(hang_up_ignored);
    session.emplace(std::vector<std::string>{UIDEMO_PATH});
  }

  // With the hang-up signal as it comes, the program dies of it; with it
  // ignored, the failed read or write ends the program with its report code.
  static void ExpectEndedByHangUp(const std::optional<int>& status, bool signal_ignored) {
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    if (!signal_ignored) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << DescribeStatus(*status);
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

  ScratchDirectory dir_;
};

TEST_F(UidemoFaults, AHangUpWhileWaitingForAKeyEndsTheProgramAtOnce) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "hang-up signal ignored" : "hang-up signal as it comes");
    const double cpu_before = ChildrenCpuSeconds();
    std::optional<PtySession> session;
    StartUidemo(session, ignored);
    ToTheMenu(*session);
    ASSERT_TRUE(WaitUntilBlockedIn(session->Pid(), {kSysPoll, kSysPpoll}, 2000))
        << "not waiting for a key";

    ExpectAHangUpEndsItAtOnce(*session, ignored, cpu_before);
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
    std::optional<PtySession> session;
    StartUidemo(session, ignored);
    ToTheMenu(*session);
    ASSERT_TRUE(FillTheTerminal(*session))
        << "never blocked writing; in call " << BlockedInSyscall(session->Pid());

    ExpectAHangUpEndsItAtOnce(*session, ignored, cpu_before);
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
    ASSERT_TRUE(end.status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*end.status) && WTERMSIG(*end.status) == SIGTERM)
        << DescribeStatus(*end.status);
    EXPECT_FALSE(running) << "still blocked " << kPromptMs << " ms after SIGTERM";
    // The modes are back; the terminal took no output, so the screen part of
    // the restore may be lost.
    const termios after = session.Modes();
    EXPECT_EQ(after.c_lflag, session.ModesBefore().c_lflag);
    EXPECT_EQ(after.c_iflag, session.ModesBefore().c_iflag);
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
  ASSERT_TRUE(end.status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*end.status) && WTERMSIG(*end.status) == SIGTERM)
      << DescribeStatus(*end.status);
  EXPECT_LT(end.ms, 100) << "waited for the Delay to end";
  EXPECT_LT(ChildrenCpuSeconds() - cpu_before, kMaxCpuSeconds);
  session.Settle(50, 1000);
  ExpectTerminalRestored(session);
  EXPECT_TRUE(dir_.Entries().empty());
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

// Sets the limit on the size of files that the processes started meanwhile
// may write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }

 private:
  rlimit before_{};
};

// Started with no room for any file ("ulimit -f 0"), a save of changed
// colours ends with the run-time failure and its error number, the terminal
// restored and the old file as it was, with nothing beside it.
TEST_F(UidemoFaults, ASaveBeyondTheFileSizeLimitEndsWithItsErrorNumber) {
  const std::vector<uint8_t> old_record = SettingsRecord(0, 7);
  WriteFileBytes("IO23.CFG", old_record);
  std::optional<PtySession> session;
  {
    FileSizeLimit no_bytes(0);
    session.emplace(std::vector<std::string>{UIDEMO_PATH});
  }
  ToTheMenu(*session);
  session->Type("4\r");
  ASSERT_TRUE(session->WaitForText("CHANGE COLORS")) << session->ScreenText();
  session->Settle();
  session->Type("1\r\r");
  ASSERT_TRUE(session->WaitForText("Is this OK? (Y/N)")) << session->ScreenText();
  session->Settle();
  session->Type("y");
  const Ending end = WaitForEnd(*session);
  ASSERT_TRUE(end.status.has_value()) << "still running after the save";
  EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == EFBIG)
      << DescribeStatus(*end.status);
  session->Settle(50, 1000);
  EXPECT_NE(session->ScreenText().find("Runtime error 027 at SaveSettings."), std::string::npos)
      << session->ScreenText();
  ExpectTerminalRestored(*session);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"IO23.CFG"});
  EXPECT_EQ(ReadFileBytes("IO23.CFG"), old_record);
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
