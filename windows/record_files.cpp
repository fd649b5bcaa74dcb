#include "windows/record_files.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarnelbrook::detail {

namespace {

constexpr DWORD kNotAFile = ERROR_NOT_SUPPORTED;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement is given back if it lost them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

RecordWriter record_writer = nullptr;

int ErrorOf(DWORD error) {
  return static_cast<int>(error);
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  void Reset(HANDLE handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes it now: 0 or the error of the close.
  DWORD Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

// File names are in the program's code page, as the C library's are.
std::wstring Widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(written);
  return full;
}

// A device (NUL, CON, COM1, a pipe under \\.\) is never opened: it may wait,
// and it holds no record.
bool NamesDevice(const std::wstring& path) {
  constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
  const std::wstring full = FullPath(path);
  return std::wstring_view(full).starts_with(kDevicePrefix);
}

std::wstring DirectoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

// Whether two full paths name one file: the long-path prefix a final path
// has left out, the letters compared without case, as Windows names files.
bool SamePath(std::wstring_view a, std::wstring_view b) {
  constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
  if (a.starts_with(kLongPathPrefix)) a.remove_prefix(kLongPathPrefix.size());
  if (b.starts_with(kLongPathPrefix)) b.remove_prefix(kLongPathPrefix.size());
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Opens `path` when it is a file on a disk; 0 and the handle, or the error.
DWORD OpenRegularFile(const std::wstring& path, DWORD access, Handle& file,
                      BY_HANDLE_FILE_INFORMATION& info) {
  if (NamesDevice(path)) return kNotAFile;
  Handle opened(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!opened.valid()) return GetLastError();
  if (GetFileType(opened.get()) != FILE_TYPE_DISK) return kNotAFile;
  if (!GetFileInformationByHandle(opened.get(), &info)) return GetLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  // As Windows refuses it; a file system that lets an administrator write
  // anyway (Wine's, run as root) must not make it a record file.
  if ((access & GENERIC_WRITE) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return ERROR_ACCESS_DENIED;
  }
  file.Reset(opened.Release());
  return 0;
}

// The path of the file the handle is open on, after every link.
std::optional<std::wstring> FinalPath(HANDLE file) {
  const DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (length == 0) return std::nullopt;
  std::wstring path(length, L'\0');
  const DWORD written = GetFinalPathNameByHandleW(file, path.data(), length, FILE_NAME_NORMALIZED);
  if (written == 0 || written >= length) return std::nullopt;
  path.resize(written);
  return path;
}

// Whether this process's user owns the file; a replacement would be ours.
bool OwnedByUs(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ours = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
      ours = EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner) != 0;
    }
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return ours;
}

// Whether the process may still be saving. One that cannot be looked at
// (another user's) counts as running.
bool ProcessRuns(uint64_t number) {
  if (number > MAXDWORD) return false;
  const auto process = static_cast<DWORD>(number);
  if (process == GetCurrentProcessId()) return false;   // this one has no save in progress
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  const bool runs = !GetExitCodeProcess(handle, &status) || status == STILL_ACTIVE;
  CloseHandle(handle);
  return runs;
}

// Where a record file is, by its full path: the final one, after every
// link, when the file was there to ask.
struct WindowsPlace : RecordPlace {
  WindowsPlace(std::wstring full, bool final) : path(std::move(full)), final_path(final) {}
  std::wstring Beside(const std::string& name) const {
    return DirectoryOf(path) + L"\\" + Widen(name);
  }
  std::wstring path;
  bool final_path;
};

const WindowsPlace& PlaceOf(const RecordPlace& place) {
  return static_cast<const WindowsPlace&>(place);
}

class WindowsFile : public RecordFile {
 public:
  WindowsFile(Handle& file, const BY_HANDLE_FILE_INFORMATION& info) : info_(info) {
    file_.Reset(file.Release());
  }
  HANDLE handle() const { return file_.get(); }
  const BY_HANDLE_FILE_INFORMATION& info() const { return info_; }

  RecordTransfer Read(std::span<uint8_t> into) override {
    DWORD n = 0;
    if (!ReadFile(file_.get(), into.data(), static_cast<DWORD>(into.size()), &n, nullptr)) {
      return {0, ErrorOf(GetLastError())};
    }
    return {n, 0};
  }
  RecordTransfer Write(std::span<const uint8_t> bytes) override {
    const RecordWriter writer = record_writer ? record_writer : &WriteFileOnly;
    DWORD written = 0;
    if (!writer(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written)) {
      return {0, ErrorOf(GetLastError())};
    }
    return {written, 0};
  }
  int Truncate(size_t size) override {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(file_.get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get())) {
      return ErrorOf(GetLastError());
    }
    return 0;
  }
  int Sync() override { return FlushFileBuffers(file_.get()) ? 0 : ErrorOf(GetLastError()); }
  int Close() override { return file_.valid() ? ErrorOf(file_.Close()) : 0; }

 private:
  static BOOL WriteFileOnly(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return WriteFile(file, data, size, written, nullptr);
  }

  Handle file_;
  BY_HANDLE_FILE_INFORMATION info_;
};

// A name for ReplaceFileW's backup of the old file beside the temporary
// one, of the same form, so that a killed save's backup is a leftover too;
// empty when none can be had.
std::wstring UnusedBackupName(const std::wstring& temporary) {
  for (unsigned n = 0; n < 100; ++n) {
    const std::wstring backup = temporary + std::to_wstring(n);
    const HANDLE made = CreateFileW(backup.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      CloseHandle(made);
      DeleteFileW(backup.c_str());
      return backup;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return std::wstring();
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

class WindowsStore : public RecordFilePrimitives {
 public:
  RecordLookup Find(std::string_view name) override {
    RecordLookup found;
    const std::wstring path = Widen(name);
    if (NamesDevice(path)) {
      found.entry = RecordEntry::kNotRegular;
      found.error = ErrorOf(kNotAFile);
      return found;
    }
    // Opened for no access at all, only to ask: a directory too, whoever
    // holds the file.
    Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
      found.error = ErrorOf(GetLastError());
      if (found.error == ERROR_FILE_NOT_FOUND) {
        found.entry = RecordEntry::kMissing;
        found.place = std::make_unique<WindowsPlace>(FullPath(path), false);
      }
      return found;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
      found.entry = RecordEntry::kNotRegular;
      found.error = ErrorOf(kNotAFile);
      return found;
    }
    if (!GetFileInformationByHandle(file.get(), &info)) {
      found.error = ErrorOf(GetLastError());
      return found;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      found.entry = RecordEntry::kNotRegular;
      found.error = ERROR_ACCESS_DENIED;
      return found;
    }
    // A link leads to the file that is written; its temporary files lie
    // there, and a first save's beside the name.
    const std::wstring named = FullPath(path);
    const std::optional<std::wstring> target = FinalPath(file.get());
    found.entry = RecordEntry::kRegular;
    found.place = std::make_unique<WindowsPlace>(target ? *target : named, target.has_value());
    if (target && !SamePath(*target, named))
      found.own = std::make_unique<WindowsPlace>(named, false);
    return found;
  }

  std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess access,
                                   int& error) override {
    const DWORD rights = access == RecordAccess::kRead    ? GENERIC_READ
                         : access == RecordAccess::kWrite ? GENERIC_WRITE
                                                          : GENERIC_READ | GENERIC_WRITE;
    Handle file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (const DWORD failure = OpenRegularFile(PlaceOf(place).path, rights, file, info)) {
      error = ErrorOf(failure);
      return nullptr;
    }
    return std::make_unique<WindowsFile>(file, info);
  }

  // ReplaceFileW carries the old file's attributes and access list over; a
  // file of more names, or another user's, would not be the same file.
  bool ReplacingKeepsIdentity(const RecordPlace& place, RecordFile& file) override {
    const auto& opened = static_cast<WindowsFile&>(file);
    return PlaceOf(place).final_path && opened.info().nNumberOfLinks == 1 &&
           OwnedByUs(opened.handle());
  }

  std::string_view BaseName(std::string_view name) const override {
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
  }

  uint64_t ProcessNumber() override { return GetCurrentProcessId(); }

  // Open without sharing its deletion: while a save writes it, the file
  // system refuses to remove it, even for a clean-up on another machine
  // that shares the folder.
  MadeTemporary MakeTemporary(const RecordPlace& place, const std::string& name, bool) override {
    const std::wstring path = PlaceOf(place).Beside(name);
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      return {nullptr, error == ERROR_FILE_EXISTS, ErrorOf(error)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    return {std::make_unique<WindowsFile>(file, info), false, 0};
  }

  Replaced Replace(const RecordPlace& place, const std::string& name, bool target_exists) override {
    const std::wstring& target = PlaceOf(place).path;
    const std::wstring temporary = PlaceOf(place).Beside(name);
    if (!target_exists) {
      if (!MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {Replacing::kFailed, ErrorOf(GetLastError())};
      }
      return {Replacing::kDone, 0};
    }
    // With a backup name a failed replacement leaves both files where they
    // were, or the old one under the backup name, from where it goes back.
    // The old file is then where it was, and can still be written in place.
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    const std::wstring backup = UnusedBackupName(temporary);
    if (backup.empty()) return {Replacing::kNameFixed, ErrorOf(GetLastError())};
    if (!ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        MoveFileExW(backup.c_str(), target.c_str(), 0);
      }
      return {Replacing::kNameFixed, ErrorOf(error)};
    }
    DeleteFileW(backup.c_str());
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && old_attributes != INVALID_FILE_ATTRIBUTES &&
        (now & kKeptAttributes) != (old_attributes & kKeptAttributes)) {
      SetFileAttributesW(target.c_str(),
                         (now & ~kKeptAttributes) | (old_attributes & kKeptAttributes));
    }
    return {Replacing::kDone, 0};
  }

  void Remove(const RecordPlace& place, const std::string& name) override {
    DeleteFileW(PlaceOf(place).Beside(name).c_str());
  }

  std::vector<std::string> NamesBeside(const RecordPlace& place, std::string_view prefix) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = PlaceOf(place).Beside(std::string(prefix)) + L"*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        continue;
      }
      // Only a name the program's code page spells names the same file again.
      const std::string name = Narrow(found.cFileName);
      if (Widen(name) == found.cFileName) names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // A live save's file refuses the delete even where its process number
  // tells nothing.
  void RemoveUnlessHeld(const RecordPlace& place, const std::string& name,
                        uint64_t process) override {
    if (!ProcessRuns(process)) DeleteFileW(PlaceOf(place).Beside(name).c_str());
  }
};

}   // namespace

void SetRecordWriter(RecordWriter writer) {
  record_writer = writer;
}

RecordFilePrimitives& WindowsRecordFiles() {
  static WindowsStore store;
  return store;
}

}   // namespace quarnelbrook::detail
