#include "demo/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "demo/scratch_directory.h"
#include "support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using Bytes = std::vector<uint8_t>;

class SettingsFileTest : public ConsoleTest {
 protected:
  void TearDown() override {
    SetSettingsWriter(nullptr);
    ConsoleTest::TearDown();
  }

  void SetColorSettings(int16_t background, int16_t foreground) {
    ColorSettings.fill(0);
    ColorSettings[0] = background;
    ColorSettings[1] = foreground;
  }

  ScratchDirectory dir_;
};

#define SKIP_UNLESS_UNPRIVILEGED(scope) \
  if (!(scope).ok()) GTEST_SKIP() << "running as root and cannot give it up (seteuid)"

TEST_F(SettingsFileTest, FileExistsOpensWithoutCreating) {
  EXPECT_FALSE(FileExists(kSettingsFileName));
  EXPECT_TRUE(dir_.Entries().empty()) << "FileExists must never create a file";

  WriteFileBytes(kSettingsFileName, {});
  EXPECT_TRUE(FileExists(kSettingsFileName));

  // The name is cut to its first 14 characters.
  WriteFileBytes("ABCDEFGHIJKLMN", {});
  EXPECT_TRUE(FileExists("ABCDEFGHIJKLMNOPQ"));
}

TEST_F(SettingsFileTest, FileExistsIsFalseForADirectoryAndAReadOnlyFile) {
  std::filesystem::create_directory(kSettingsFileName);
  EXPECT_FALSE(FileExists(kSettingsFileName));

  WriteFileBytes("READONLY.CFG", SettingsRecord(1, 14));
  chmod("READONLY.CFG", 0444);
  UnprivilegedScope scope;
  SKIP_UNLESS_UNPRIVILEGED(scope);
  EXPECT_FALSE(FileExists("READONLY.CFG"));
}

TEST_F(SettingsFileTest, WritesTheRecordLittleEndianByteByByte) {
  SetColorSettings(-2, 0x1234);
  WriteColorSettings();

  Bytes expected(kSettingsBytes, 0);
  expected[0] = 0xFE, expected[1] = 0xFF, expected[2] = 0x34, expected[3] = 0x12;
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), expected);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsFileTest, ReadingTakesTheFirst128BytesOrEndsWith100) {
  struct Case {
    size_t size;
    int exit_code;   // 0: read
  };
  constexpr Case kCases[] = {{0, 100}, {100, 100}, {127, 100}, {128, 0}, {200, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes");
    Bytes bytes = SettingsRecord(3, 11, -1);
    bytes.resize(c.size, 0x55);   // whatever lies behind the record is ignored
    WriteFileBytes(kSettingsFileName, bytes);
    ColorSettings.fill(99);
    if (c.exit_code != 0) {
      const ProgramExit exit = ExpectExit([] { ReadColorSettings(); });
      EXPECT_EQ(exit.code, c.exit_code);
      EXPECT_EQ(exit.report, "Runtime error 100 at LoadSettings.");
      continue;
    }
    ReadColorSettings();
    EXPECT_EQ(ColorSettings[0], 3);
    EXPECT_EQ(ColorSettings[1], 11);
    EXPECT_EQ(ColorSettings[63], -1);
  }
}

TEST_F(SettingsFileTest, ReplacesAnExistingFileWholeKeepingItsMode) {
  WriteFileBytes(kSettingsFileName, Bytes(300, 0x77));
  chmod(kSettingsFileName, 0640);
  SetColorSettings(1, 14);
  WriteColorSettings();

  EXPECT_EQ(ReadFileBytes(kSettingsFileName), SettingsRecord(1, 14));
  struct stat info {};
  ASSERT_EQ(stat(kSettingsFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsFileTest, SavesThroughASymbolicLinkToItsTarget) {
  std::filesystem::create_directory("elsewhere");
  WriteFileBytes("elsewhere/colors.cfg", SettingsRecord(0, 7));
  std::filesystem::create_symlink("elsewhere/colors.cfg", kSettingsFileName);
  SetColorSettings(2, 15);
  WriteColorSettings();

  EXPECT_TRUE(std::filesystem::is_symlink(kSettingsFileName));
  EXPECT_EQ(ReadFileBytes("elsewhere/colors.cfg"), SettingsRecord(2, 15));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{kSettingsFileName, "elsewhere"}));
  EXPECT_EQ(ScratchDirectory::EntriesOf("elsewhere"), std::vector<std::string>{"colors.cfg"});

  // A link whose target is not there yet creates the target.
  std::filesystem::create_symlink("elsewhere/new.cfg", "LINK.CFG");
  std::filesystem::remove(kSettingsFileName);
  std::filesystem::create_symlink("LINK.CFG", kSettingsFileName);
  WriteColorSettings();
  EXPECT_TRUE(std::filesystem::is_symlink(kSettingsFileName));
  EXPECT_EQ(ReadFileBytes("elsewhere/new.cfg"), SettingsRecord(2, 15));
}

// Every failed save ends the program, leaves the old file (or none) as it
// was and no temporary file behind.
struct FailedSaveCase {
  const char* name;
  ssize_t (*writer)(int, const void*, size_t);
  bool file_exists;
  int exit_code;
};

ssize_t WriteHalf(int fd, const void* data, size_t size) {
  return write(fd, data, size / 2);
}
ssize_t WriteNothing(int, const void*, size_t) {
  return 0;
}
ssize_t DiskFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(SettingsFileTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  const FailedSaveCase kCases[] = {
      {"half written over an old file", WriteHalf, true, 101},
      {"nothing written over an old file", WriteNothing, true, 101},
      {"disk full over an old file", DiskFull, true, ENOSPC},
      {"half written, no old file", WriteHalf, false, 101},
      {"disk full, no old file", DiskFull, false, ENOSPC},
  };
  const Bytes old_record = SettingsRecord(4, 12, 5);
  for (const FailedSaveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kSettingsFileName);
    if (c.file_exists) WriteFileBytes(kSettingsFileName, old_record);
    SetSettingsWriter(c.writer);
    SetColorSettings(1, 14);
    const ProgramExit exit = ExpectExit([] { WriteColorSettings(); });
    EXPECT_EQ(exit.code, c.exit_code);
    EXPECT_EQ(exit.report, RunTimeErrorLine(c.exit_code, "SaveSettings"));
    if (c.file_exists) {
      EXPECT_EQ(ReadFileBytes(kSettingsFileName), old_record);
      EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kSettingsFileName});
    } else {
      EXPECT_TRUE(dir_.Entries().empty());
    }
  }
}

TEST_F(SettingsFileTest, ADirectoryNamedLikeTheFileFailsTheSave) {
  std::filesystem::create_directory(kSettingsFileName);
  SetColorSettings(1, 14);
  const ProgramExit exit = ExpectExit([] { WriteColorSettings(); });
  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(kSettingsFileName));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsFileTest, AFileOrDirectoryTheUserMayNotWriteFailsTheSave) {
  struct Case {
    const char* name;
    mode_t file_mode;
    mode_t directory_mode;
  };
  constexpr Case kCases[] = {
      // The directory is writable: a rename could replace the file, and must not.
      {"a read-only file", 0444, 0777},
      {"an unwritable directory", 0666, 0555},
  };
  const Bytes old_record = SettingsRecord(4, 12);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    chmod(dir_.path().c_str(), 0777);
    std::filesystem::remove(kSettingsFileName);
    WriteFileBytes(kSettingsFileName, old_record);
    chmod(kSettingsFileName, c.file_mode);
    chmod(dir_.path().c_str(), c.directory_mode);
    SetColorSettings(1, 14);
    UnprivilegedScope scope;
    SKIP_UNLESS_UNPRIVILEGED(scope);
    const ProgramExit exit = ExpectExit([] { WriteColorSettings(); });
    EXPECT_EQ(exit.code, EACCES);
    EXPECT_EQ(ReadFileBytes(kSettingsFileName), old_record);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kSettingsFileName});
  }
}

}   // namespace
