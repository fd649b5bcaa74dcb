// Signals while a record file is being saved, and a limit on the file
// size: the save goes through a temporary file, and neither may leave it
// behind nor the record file half made.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "terminal/record_files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_status.h"

using namespace quarnelbrook::detail;

namespace {

constexpr char kName[] = "IO23.CFG";
int signal_to_raise = 0;

// Writes the record after the signal has been sent to the process itself,
// that is, with the temporary file open and half the work done. (kill, not
// raise: the C library's raise refuses the signals it keeps for itself.)
ssize_t SignalThenWrite(int fd, const void* data, size_t size) {
  kill(getpid(), signal_to_raise);
  return write(fd, data, size);
}

// Writes the record, then sends the signal: the file holds the new record
// and is not yet cut to its length.
ssize_t WriteThenSignal(int fd, const void* data, size_t size) {
  const ssize_t written = write(fd, data, size);
  kill(getpid(), signal_to_raise);
  return written;
}

// Saves the record of 1 and 14 in a child process with the given writer;
// returns its wait status. The child exits with the save's result.
int SaveInAChild(
    RecordWriter writer, void (*prepare)() = [] {}) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // A signal that dumps core must not leave a core file in the directory.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    prepare();
    SetRecordWriter(writer);
    _exit(RecordStoreWrite(PosixRecordFiles(), kName, SettingsRecord(1, 14)));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

struct SignalCase {
  int signal_number;
  bool old_file;
};

TEST(RecordFileSignalTest, ASignalDuringTheSaveEndsTheProgramAfterItWithNothingLeftBehind) {
  constexpr SignalCase kCases[] = {
      {SIGTERM, true},
      {SIGHUP, true},
      {SIGINT, false},
      {SIGQUIT, false},
      {SIGUSR1, true},
      {SIGPIPE, false},
      {SIGALRM, true},
      {SIGXCPU, true},
      {SIGXFSZ, true},
#ifdef __linux__
      // The C library's own, which its calls leave out of every mask.
      {32, true},
      {33, false},
#endif
  };
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal_number) + (c.old_file ? ", old file" : ""));
    ScratchDirectory dir;
    const std::vector<uint8_t> old_record = SettingsRecord(4, 12);
    if (c.old_file) WriteFileBytes(kName, old_record);

    signal_to_raise = c.signal_number;
    const int status = SaveInAChild(SignalThenWrite, [] { signal(signal_to_raise, SIG_DFL); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
        << DescribeStatus(status);
    // The save finished before the signal ended the program.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{kName});
    EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
  }
}

// Killed where nothing can hold the signal back, a save leaves its
// temporary file; the next save removes it, so there is never more than one.
TEST(RecordFileSignalTest, SavesKilledOverAndOverLeaveOneTemporaryFileAtMost) {
  ScratchDirectory dir;
  WriteFileBytes(kName, SettingsRecord(4, 12));
  signal_to_raise = SIGKILL;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int status = SaveInAChild(SignalThenWrite);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << DescribeStatus(status);
    const std::vector<std::string> entries = dir.Entries();
    EXPECT_EQ(
        std::count_if(entries.begin(), entries.end(),
                      [](const std::string& name) { return name.rfind(".IO23.CFG.", 0) == 0; }),
        1);
    EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(4, 12));
  }
  EXPECT_EQ(SaveInAChild(nullptr), 0);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{kName});
  EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
}

// Killed where nothing can hold the signal back, a save that writes the
// file in place (where a new file would not be the same file) leaves a
// whole record: the old one when the kill comes before the write, the new
// one after it, never a short file.
TEST(RecordFileSignalTest, AKillDuringAnInPlaceSaveLeavesAWholeRecord) {
  struct Case {
    const char* name;
    bool (*make_in_place)();   // false: not possible here
  };
  const Case kCases[] = {
      {"a second name", [] { return link(kName, "OTHER.CFG") == 0; }},
      {"another owner", [] { return geteuid() == 0 && chown(kName, kNobody, kNobody) == 0; }},
      {"an access list", [] { return GiveAccessList(kName); }},
  };
  const std::vector<uint8_t> old_record = SettingsRecord(4, 12);
  std::vector<uint8_t> old_file = old_record;
  old_file.resize(300, 0x55);   // longer than a record: the cut comes last
  for (const Case& c : kCases) {
    for (bool after_the_write : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (after_the_write ? ", killed after the write" : ""));
      ScratchDirectory dir;
      WriteFileBytes(kName, old_file);
      chmod(kName, 0666);
      if (!c.make_in_place()) {
        std::cout << "[  SKIPPED ] " << c.name << ": not possible here\n";
        continue;
      }
      const std::vector<std::string> entries = dir.Entries();
      signal_to_raise = SIGKILL;
      const int status = SaveInAChild(after_the_write ? WriteThenSignal : SignalThenWrite);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << DescribeStatus(status);
      EXPECT_EQ(dir.Entries(), entries) << "written in place: no temporary file";
      std::vector<uint8_t> record = ReadFileBytes(kName);
      ASSERT_GE(record.size(), old_record.size());
      record.resize(old_record.size());
      EXPECT_EQ(record, after_the_write ? SettingsRecord(1, 14) : old_record);
    }
  }
}

// Under a file-size limit the write fails; that is a run-time failure with
// its error number, whether the file is replaced or written in place.
TEST(RecordFileSignalTest, AFileSizeLimitFailsTheSaveWithItsErrorNumber) {
  struct Case {
    const char* name;
    bool old_file;
    bool second_name;   // the file is then written in place
  };
  constexpr Case kCases[] = {
      {"no old file", false, false},
      {"an old file", true, false},
      {"an old file with a second name", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::vector<uint8_t> old_record = SettingsRecord(4, 12);
    if (c.old_file) WriteFileBytes(kName, old_record);
    if (c.second_name) {
      ASSERT_EQ(link(kName, "OTHER.CFG"), 0);
    }
    const std::vector<std::string> entries = dir.Entries();

    const int status = SaveInAChild(nullptr, [] {
      const rlimit no_bytes{0, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &no_bytes);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EFBIG) << DescribeStatus(status);
    EXPECT_EQ(dir.Entries(), entries);
    if (c.old_file) {
      EXPECT_EQ(ReadFileBytes(kName), old_record);
    }
  }
}

}   // namespace
