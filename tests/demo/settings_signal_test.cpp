// A signal that ends the program while the settings file is being saved:
// the save goes through a temporary file, and the signal must not leave it
// behind nor the settings file half made.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/scratch_directory.h"
#include "demo/settings_file.h"

namespace {

int signal_to_raise = 0;

// Writes the record after the signal has been sent to the process itself,
// that is, with the temporary file open and half the work done.
ssize_t SignalThenWrite(int fd, const void* data, size_t size) {
  raise(signal_to_raise);
  return write(fd, data, size);
}

struct SignalCase {
  int signal_number;
  bool old_file;
};

TEST(SettingsSignalTest, ASignalDuringTheSaveEndsTheProgramAfterItWithNothingLeftBehind) {
  constexpr SignalCase kCases[] = {
      {SIGTERM, true}, {SIGHUP, true}, {SIGINT, false}, {SIGQUIT, false}};
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal_number) + (c.old_file ? ", old file" : ""));
    ScratchDirectory dir;
    const std::vector<uint8_t> old_record = SettingsRecord(4, 12);
    if (c.old_file) WriteFileBytes(kSettingsFileName, old_record);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(c.signal_number, SIG_DFL);
      signal_to_raise = c.signal_number;
      SetSettingsWriter(SignalThenWrite);
      ColorSettings.fill(0);
      ColorSettings[0] = 1;
      ColorSettings[1] = 14;
      WriteColorSettings();
      _exit(0);   // the signal never came: the parent reports it
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
        << "wait status " << status;
    // The save finished before the signal ended the program.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{kSettingsFileName});
    EXPECT_EQ(ReadFileBytes(kSettingsFileName), SettingsRecord(1, 14));
  }
}

}   // namespace
