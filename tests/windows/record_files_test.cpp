// The record files on a Windows file system (Wine's, in CI), each test in a
// fresh working directory: the contract's table of cases, and what only
// this store has: attributes, hard links, devices by name, processes.
#include "windows/record_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/record_store_contract.h"

using namespace quarnelbrook::detail;

namespace {

bool RecordFileExists(std::string_view name, int& error) {
  return RecordStoreExists(WindowsRecordFiles(), name, error);
}
int ReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  return RecordStoreRead(WindowsRecordFiles(), name, record);
}
int WriteRecordFile(std::string_view name, std::span<const uint8_t> record) {
  return RecordStoreWrite(WindowsRecordFiles(), name, record);
}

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

// A fresh working directory, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    directory_ = std::wstring(temp) + L"qb_record_" + std::to_wstring(GetCurrentProcessId()) +
                 L"_" + std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(made_++);
    EXPECT_TRUE(CreateDirectoryW(directory_.c_str(), nullptr));
    GetCurrentDirectoryW(MAX_PATH, before_);
    EXPECT_TRUE(SetCurrentDirectoryW(directory_.c_str()));
  }
  ~ScratchFolder() {
    for (const std::wstring& name : Entries()) {
      SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(name.c_str())) RemoveDirectoryW(name.c_str());
    }
    SetCurrentDirectoryW(before_);
    RemoveDirectoryW(directory_.c_str());
  }

  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  static inline unsigned made_ = 0;
  std::wstring directory_;
  wchar_t before_[MAX_PATH]{};
};

class RecordFilesTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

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

// Written in place, a file ends with the record: an old file longer than
// it keeps nothing of its tail.
TEST_F(RecordFilesTest, AFileWrittenInPlaceHoldsExactlyTheRecord) {
  Put(L"REC.CFG", std::vector<uint8_t>(300, 0x11));
  ASSERT_TRUE(CreateHardLinkW(L"OTHER.CFG", L"REC.CFG", nullptr));
  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(9)), 0);
  EXPECT_EQ(Contents(L"REC.CFG"), Record(9));
}

// A file that another program holds open without sharing its deletion
// cannot be replaced: the save writes it in place rather than fail.
TEST_F(RecordFilesTest, AFileThatCannotBeReplacedIsWrittenInPlace) {
  Put(L"REC.CFG", std::vector<uint8_t>(300, 0x11));
  const HANDLE held = CreateFileW(L"REC.CFG", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteRecordFile("REC.CFG", Record(3)), 0);
  CloseHandle(held);
  EXPECT_EQ(Contents(L"REC.CFG"), Record(3));
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"REC.CFG"});
}

// Devices by name, wherever the name points: never opened. (A directory,
// a short file and a read-only one are the contract's cases.)
TEST_F(RecordFilesTest, ADeviceNameIsRefusedAndLeftAlone) {
  std::array<uint8_t, 128> read{};
  int error = -1;
  for (const char* device : {"NUL", "CON", "nul.cfg"}) {
    EXPECT_FALSE(RecordFileExists(device, error)) << device;
    EXPECT_EQ(ReadRecordFile(device, read), ERROR_NOT_SUPPORTED) << device;
    EXPECT_EQ(WriteRecordFile(device, Record(1)), ERROR_NOT_SUPPORTED) << device;
  }
  EXPECT_EQ(Entries(), std::vector<std::wstring>{});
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

// The contract's cases on this store.
BOOL WriteHalf(HANDLE file, const void* data, DWORD size, DWORD* written) {
  return WriteFile(file, data, size / 2, written, nullptr);
}
BOOL DiskFull(HANDLE, const void*, DWORD, DWORD* written) {
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

std::wstring Wide(const std::string& name) {
  return std::wstring(name.begin(), name.end());
}

class WindowsStore : public record_contract::StoreUnderTest {
 public:
  ~WindowsStore() override { SetRecordWriter(nullptr); }

  RecordFilePrimitives& Store() override { return WindowsRecordFiles(); }
  record_contract::StoreErrors Errors() const override {
    return {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NOT_SUPPORTED, ERROR_ACCESS_DENIED,
            ERROR_DISK_FULL};
  }

  void Put(const std::string& name, const record_contract::Bytes& bytes) override {
    ::Put(Wide(name).c_str(), bytes);
  }
  std::optional<record_contract::Bytes> Contents(const std::string& name) override {
    // Asked with no access: a directory opens too, and a device says what it is.
    const HANDLE file = CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(file, &info) &&
                         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    if (!regular) return std::nullopt;
    return ::Contents(Wide(name).c_str());
  }
  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    for (const std::wstring& name : Entries()) names.emplace_back(name.begin(), name.end());
    std::sort(names.begin(), names.end());
    return names;
  }

  bool PutDirectory(const std::string& name) override {
    return CreateDirectoryW(Wide(name).c_str(), nullptr) != 0;
  }
  std::string DeviceName() override { return "NUL"; }
  bool MakeReadOnly(const std::string& name) override {
    return SetFileAttributesW(Wide(name).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
  }
  bool FillDisk(bool short_write) override {
    SetRecordWriter(short_write ? WriteHalf : DiskFull);
    return true;
  }

  // Windows gives out process numbers in multiples of four.
  uint64_t EndedProcess() override { return 4294967294u; }
  std::shared_ptr<void> HoldAsALiveSave(const std::string& name) override {
    const HANDLE held = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE) << name;
    return std::shared_ptr<void>(held, [](void* handle) { CloseHandle(handle); });
  }

 private:
  ScratchFolder folder_;
};

class WindowsContract : public record_contract::RecordStoreContract {};
TEST_P(WindowsContract, Holds) {
  WindowsStore store;
  GetParam().run(store);
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowsContract, record_contract::ContractCases(),
                         record_contract::ContractCaseName);

}   // namespace
