// The record files on a Windows file system (Wine's, in CI), each test in a
// fresh working directory.
#include "windows/record_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace quarnelbrook::detail;

namespace {

// What ReadRecordFile returns for a file shorter than the 128 bytes of a record.
constexpr int kShortRead = 100;

// A full record with both ends marked: the first byte tells one save from another, and the last
// shows that the record arrived whole.
std::vector<uint8_t> Record(uint8_t first) {
  std::vector<uint8_t> record(128, 0);
  record[0] = first;
  record[127] = 0xA5;
  return record;
}

// Reads to the end of the file, whatever its length, so bytes left behind a record make a
// comparison fail. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> Contents(const wchar_t* name) {
  std::vector<uint8_t> bytes;
  const HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  uint8_t chunk[512];
  DWORD n = 0;
  while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  CloseHandle(file);
  return bytes;
}

// Creates the file or empties an existing one. A failed ASSERT_NE returns from this helper only;
// the calling test goes on, marked as failed.
void Put(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}

// The names in the working directory, hidden ones included, in the order the file system gives
// them. A test that expects several names has to sort both sides first.
std::vector<std::wstring> Entries() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The tests use bare file names, so each runs with its own new directory as the working directory.
// That setting belongs to the whole process, which is why the earlier one is kept in before_ and
// put back.
class RecordFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process number keeps test programs that run at the same time out of each other's
    // directories.
    directory_ = std::wstring(temp) + L"qb_record_" + std::to_wstring(GetCurrentProcessId()) +
                 L"_" + std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(directory_.c_str(), nullptr));
    GetCurrentDirectoryW(MAX_PATH, before_);
    ASSERT_TRUE(SetCurrentDirectoryW(directory_.c_str()));
  }
  void TearDown() override {
    for (const std::wstring& name : Entries()) {
      // DeleteFileW refuses a read-only file such as RO.CFG, so the attribute has to go first.
      SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
      // DeleteFileW fails on a directory such as DIR.CFG, which then goes by RemoveDirectoryW.
      if (!DeleteFileW(name.c_str())) RemoveDirectoryW(name.c_str());
    }
    // Windows does not remove a directory that is a process's working directory, so the test has
    // to leave it first.
    SetCurrentDirectoryW(before_);
    RemoveDirectoryW(directory_.c_str());
  }

  std::wstring directory_;
  wchar_t before_[MAX_PATH]{};
};

TEST_F(RecordFilesTest, WritesANewFileAndReadsItBack) {
  // Starts at -1 so that the 0 expected below proves that the call set it: a missing file is an
  // answer, not an error.
  int error = -1;
  EXPECT_FALSE(RecordFileExists("REC.CFG", error));
  EXPECT_EQ(error, 0);
  std::array<uint8_t, 128> read{};
  EXPECT_EQ(ReadRecordFile("REC.CFG", read), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(3)), 0);
  EXPECT_TRUE(RecordFileExists("REC.CFG", error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadRecordFile("REC.CFG", read), 0);
  EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.end()), Record(3));
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"REC.CFG"}) << "no temporary file stays";
}

TEST_F(RecordFilesTest, AReplacedFileHoldsExactlyTheRecordAndKeepsItsAttributes) {
  // Longer than a record on purpose: writing over the start without cutting the file would leave
  // 172 old bytes behind the 128 new ones.
  Put(L"REC.CFG", std::vector<uint8_t>(300, 0x11));
  ASSERT_TRUE(SetFileAttributesW(L"REC.CFG", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(4)), 0);
  EXPECT_EQ(Contents(L"REC.CFG"), Record(4));
  EXPECT_TRUE(GetFileAttributesW(L"REC.CFG") & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"REC.CFG"});
}

// Putting a new file in the old one's place would break the link: OTHER.CFG would still hold
// Record(1).
TEST_F(RecordFilesTest, AFileWithTwoNamesIsWrittenInPlace) {
  Put(L"REC.CFG", Record(1));
  ASSERT_TRUE(CreateHardLinkW(L"OTHER.CFG", L"REC.CFG", nullptr));
  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(9)), 0);
  EXPECT_EQ(Contents(L"REC.CFG"), Record(9));
  EXPECT_EQ(Contents(L"OTHER.CFG"), Record(9)) << "the other name still names the same file";
}

TEST_F(RecordFilesTest, WhatIsNoRecordFileIsRefusedAndLeftAlone) {
  std::array<uint8_t, 128> read{};
  int error = -1;
  ASSERT_TRUE(CreateDirectoryW(L"DIR.CFG", nullptr));
  EXPECT_FALSE(RecordFileExists("DIR.CFG", error));
  EXPECT_EQ(ReadRecordFile("DIR.CFG", read), ERROR_ACCESS_DENIED);
  EXPECT_EQ(WriteRecordFile("DIR.CFG", Record(1)), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(GetFileAttributesW(L"DIR.CFG") & FILE_ATTRIBUTE_DIRECTORY);

  // Windows takes a device name in either case and with an extension too, so nul.cfg is the device
  // NUL and no file.
  for (const char* device : {"NUL", "CON", "nul.cfg"}) {
    EXPECT_FALSE(RecordFileExists(device, error)) << device;
    EXPECT_EQ(ReadRecordFile(device, read), ERROR_NOT_SUPPORTED) << device;
    EXPECT_EQ(WriteRecordFile(device, Record(1)), ERROR_NOT_SUPPORTED) << device;
  }

  // One byte short of a record.
  Put(L"SHORT.CFG", std::vector<uint8_t>(127, 1));
  EXPECT_EQ(ReadRecordFile("SHORT.CFG", read), kShortRead);

  Put(L"RO.CFG", Record(2));
  ASSERT_TRUE(SetFileAttributesW(L"RO.CFG", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(RecordFileExists("RO.CFG", error));
  EXPECT_EQ(WriteRecordFile("RO.CFG", Record(5)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Contents(L"RO.CFG"), Record(2));
}

// A process that runs, suspended, for as long as the test needs one.
class LiveProcess {
 public:
  LiveProcess() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
    // line, so it needs a buffer of its own and not a literal.
    std::wstring command = std::wstring(L"\"") + self + L"\" --gtest_list_tests";
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                              nullptr, nullptr, &startup, &info_) != 0;
  }
  ~LiveProcess() { End(); }
  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }
  // May be called twice, by the test and then by the destructor; clearing started_ keeps the
  // handles from being closed again. TerminateProcess returns before the process has ended, so the
  // wait makes sure that the next save finds it gone.
  void End() {
    if (!started_) return;
    started_ = false;
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, INFINITE);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

TEST_F(RecordFilesTest, LeftoversOfKilledSavesGoAndALiveSavesFileStays) {
  LiveProcess live;
  ASSERT_TRUE(live.started());
  // A save's temporary file is named after its target, its process number and a further number,
  // here 0.
  const std::wstring live_name = L".REC.CFG." + std::to_wstring(live.id()) + L".0";
  Put(live_name.c_str(), Record(7));
  // A process number no process has: Windows gives out multiples of four.
  Put(L".REC.CFG.4294967294.3", Record(7));
  // One a save still holds whose process is not ours to see (on another
  // machine, writing to a shared folder).
  Put(L".REC.CFG.4294967290.0", Record(7));
  // The handle shares reading but not deletion, so Windows refuses to delete the file while it is
  // open.
  const HANDLE held = CreateFileW(L".REC.CFG.4294967290.0", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Put(L".REC.CFG.notanumber", Record(7));   // not a temporary file's name

  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(8)), 0);
  std::vector<std::wstring> after = Entries();
  std::sort(after.begin(), after.end());
  // Of the four files put here only .REC.CFG.4294967294.3 is missing: no process has its number
  // and no handle holds it.
  std::vector<std::wstring> expected = {L".REC.CFG.4294967290.0", live_name, L".REC.CFG.notanumber",
                                        L"REC.CFG"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);

  // Takes away what protected the two remaining temporary files, the open handle and the running
  // process, so that the next save can remove both.
  CloseHandle(held);
  live.End();
  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(9)), 0);
  EXPECT_EQ(Entries().size(), 2u) << "the killed saves' files are gone, the other name stays";
  EXPECT_EQ(Contents(L"REC.CFG"), Record(9));
}

}   // namespace
