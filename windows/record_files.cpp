#include "windows/record_files.h"

#include <windows.h>

#include <aclapi.h>

#include <optional>
#include <string>
#include <vector>

namespace quarnelbrook::detail {

namespace {

constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
constexpr DWORD kNotAFile = ERROR_NOT_SUPPORTED;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement is given back if it lost them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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
std::wstring BaseNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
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

// The whole of `bytes` at the file's offset: 0, the error, or 101 when the
// file took fewer.
int WriteBytes(HANDLE file, std::span<const uint8_t> bytes) {
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    return ErrorOf(GetLastError());
  }
  return written < bytes.size() ? kShortWrite : 0;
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

// Temporary files are named ".<name>.<process>.<n>" beside the file.
std::wstring TemporaryPrefix(const std::wstring& target) {
  return DirectoryOf(target) + L"\\." + BaseNameOf(target) + L".";
}

// The process number in a temporary file's name (without the prefix), or
// nothing for any other name.
std::optional<DWORD> TemporaryFileOwner(std::wstring_view rest) {
  const size_t dot = rest.find(L'.');
  if (dot == 0 || dot == std::wstring_view::npos || dot + 1 == rest.size()) return std::nullopt;
  DWORD owner = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (i == dot) continue;
    if (rest[i] < L'0' || rest[i] > L'9') return std::nullopt;
    if (i < dot) owner = owner * 10 + static_cast<DWORD>(rest[i] - L'0');
  }
  return owner;
}

// Whether the process may still be saving. One that cannot be looked at
// (another user's) counts as running.
bool ProcessRuns(DWORD process) {
  if (process == GetCurrentProcessId()) return false;   // this one has no save in progress
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  const bool runs = !GetExitCodeProcess(handle, &status) || status == STILL_ACTIVE;
  CloseHandle(handle);
  return runs;
}

// Removes the temporary files that killed saves of `target` left. A live
// save holds its file open without sharing its deletion, so the delete
// fails for it even where its process number tells nothing (a save on
// another machine, writing to a shared folder).
void RemoveLeftovers(const std::wstring& target) {
  const std::wstring prefix = TemporaryPrefix(target);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const size_t name_prefix = BaseNameOf(prefix).size();
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::wstring_view name(found.cFileName);
    if (name.size() <= name_prefix) continue;
    const std::optional<DWORD> owner = TemporaryFileOwner(name.substr(name_prefix));
    if (owner && !ProcessRuns(*owner)) {
      DeleteFileW((DirectoryOf(prefix) + L"\\" + std::wstring(name)).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new temporary file beside `target`, open for writing and not to be
// deleted while it is; its name in `path`.
DWORD MakeTemporaryFile(const std::wstring& target, Handle& file, std::wstring& path) {
  static unsigned made = 0;
  const std::wstring prefix =
      TemporaryPrefix(target) + std::to_wstring(GetCurrentProcessId()) + L".";
  for (;;) {
    path = prefix + std::to_wstring(made++);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.Reset(handle);
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
  }
}

std::wstring UnusedTemporaryName(const std::wstring& target) {
  Handle file;
  std::wstring path;
  if (MakeTemporaryFile(target, file, path) != 0) return std::wstring();
  file.Close();
  DeleteFileW(path.c_str());
  return path;
}

enum class Replacing { kDone, kNotPossible, kFailed };
struct ReplaceResult {
  Replacing outcome;
  int error;
};

bool NoRoom(int error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// Writes the record into a new file beside `target`, flushes it, and puts
// it in the place of `target`: with ReplaceFileW when there is one
// (`old_attributes` then its attributes), with a move when there is none.
// Whatever happens, `target` holds the old record or the new one, and the
// new file is gone again when this does not succeed.
ReplaceResult ReplaceWhole(const std::wstring& target, const DWORD* old_attributes,
                           std::span<const uint8_t> record) {
  Handle file;
  std::wstring temporary;
  if (const DWORD error = MakeTemporaryFile(target, file, temporary)) {
    return {Replacing::kNotPossible, ErrorOf(error)};
  }
  auto give_up = [&](Replacing outcome, int error) {
    if (file.valid()) file.Close();
    DeleteFileW(temporary.c_str());
    return ReplaceResult{outcome, error};
  };
  if (const int error = WriteBytes(file.get(), record)) {
    return give_up(
        NoRoom(error) || error == kShortWrite ? Replacing::kNotPossible : Replacing::kFailed,
        error);
  }
  if (!FlushFileBuffers(file.get())) return give_up(Replacing::kFailed, ErrorOf(GetLastError()));
  if (const DWORD error = file.Close()) return give_up(Replacing::kFailed, ErrorOf(error));

  if (old_attributes == nullptr) {
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return give_up(Replacing::kFailed, ErrorOf(GetLastError()));
    }
    return {Replacing::kDone, 0};
  }
  // With a backup name a failed replacement leaves both files where they
  // were, or the old one under the backup name, from where it goes back.
  const std::wstring backup = UnusedTemporaryName(target);
  if (backup.empty()) return give_up(Replacing::kNotPossible, ErrorOf(GetLastError()));
  if (!ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(backup.c_str(), target.c_str(), 0);
    // The old file is where it was: it can still be written in place.
    return give_up(Replacing::kNotPossible, ErrorOf(error));
  }
  DeleteFileW(backup.c_str());
  const DWORD now = GetFileAttributesW(target.c_str());
  if (now != INVALID_FILE_ATTRIBUTES &&
      (now & kKeptAttributes) != (*old_attributes & kKeptAttributes)) {
    SetFileAttributesW(target.c_str(),
                       (now & ~kKeptAttributes) | (*old_attributes & kKeptAttributes));
  }
  return {Replacing::kDone, 0};
}

// Writes the record over the start of the open file and cuts the file
// behind it: the record goes first, so a write that fails part-way still
// leaves a whole record to read.
int WriteInPlace(HANDLE file, std::span<const uint8_t> record) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return ErrorOf(GetLastError());
  if (const int error = WriteBytes(file, record)) return error;
  if (!SetEndOfFile(file)) return ErrorOf(GetLastError());
  if (!FlushFileBuffers(file)) return ErrorOf(GetLastError());
  return 0;
}

}   // namespace

bool RecordFileExists(std::string_view name, int& error) {
  error = 0;
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (OpenRegularFile(Widen(name), GENERIC_READ | GENERIC_WRITE, file, info) != 0) return false;
  error = ErrorOf(file.Close());
  return true;
}

int ReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (const DWORD error = OpenRegularFile(Widen(name), GENERIC_READ, file, info)) {
    return ErrorOf(error);
  }
  size_t got = 0;
  while (got < record.size()) {
    DWORD n = 0;
    if (!ReadFile(file.get(), record.data() + got, static_cast<DWORD>(record.size() - got), &n,
                  nullptr)) {
      return ErrorOf(GetLastError());
    }
    if (n == 0) break;
    got += n;
  }
  if (got < record.size()) return kShortRead;
  return ErrorOf(file.Close());
}

int WriteRecordFile(std::string_view name, std::span<const uint8_t> record) {
  const std::wstring path = Widen(name);
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD opened = OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, file, info);
  if (opened == ERROR_FILE_NOT_FOUND) {
    const std::wstring target = FullPath(path);
    RemoveLeftovers(target);
    return ReplaceWhole(target, nullptr, record).error;
  }
  if (opened != 0) return ErrorOf(opened);

  // A link leads to the file that is written; its temporary files lie there,
  // and a first save's beside the name.
  const std::optional<std::wstring> target = FinalPath(file.get());
  const std::wstring named = FullPath(path);
  if (target) RemoveLeftovers(*target);
  if (!target || !SamePath(*target, named)) RemoveLeftovers(named);
  if (target && info.nNumberOfLinks == 1 && OwnedByUs(file.get())) {
    const DWORD attributes = info.dwFileAttributes;
    if (const DWORD error = file.Close()) return ErrorOf(error);
    const ReplaceResult result = ReplaceWhole(*target, &attributes, record);
    if (result.outcome != Replacing::kNotPossible) return result.error;
    // Written in place after all: opened again, and checked again.
    if (const DWORD error = OpenRegularFile(*target, GENERIC_READ | GENERIC_WRITE, file, info)) {
      return ErrorOf(error);
    }
  }
  // Written in place where a new file would not be the same one: another
  // owner's, one with more names, one in a folder we may not add to, or a
  // full disk.
  if (const int error = WriteInPlace(file.get(), record)) return error;
  return ErrorOf(file.Close());
}

}   // namespace quarnelbrook::detail
