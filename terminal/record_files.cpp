#include "terminal/record_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

namespace quarnelbrook::detail {

namespace {

constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
constexpr int kMaxLinkHops = 40;   // as many as the kernel follows

// Opening a file never waits (a FIFO with no writer would hold it for good)
// and never makes a terminal the program's controlling one.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

RecordWriter record_writer = nullptr;

// Returns `error`, taken before the close could change errno.
int CloseAndFail(int fd, int error) {
  close(fd);
  return error;
}

// The error a save or a read of something other than a regular file ends
// with: the system's own for a directory, "no such device or address" for the rest.
int NotARegularFileError(mode_t mode) {
  return S_ISDIR(mode) ? EISDIR : ENXIO;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows every symbolic link on the way from `path` to what it finally
// stands for; the last one may point at a file that does not exist yet.
// `found` tells whether it does, and `info` then describes it (never a
// link). Returns 0 or the system's error.
int FollowLinks(std::string& path, bool& found, struct stat& info) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    found = lstat(path.c_str(), &info) == 0;
    if (!found) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<size_t>(length));
    if (target.empty()) return ENOENT;
    path = (target.front() == '/') ? target : DirectoryOf(path) + "/" + target;
  }
  return ELOOP;
}

// A save of "NAME" makes its temporary file as ".NAME.<pid>.<n>" beside the
// file it replaces; this is the part before the process number.
std::string TemporaryPrefix(std::string_view record_name) {
  const size_t slash = record_name.rfind('/');
  if (slash != std::string_view::npos) record_name.remove_prefix(slash + 1);
  return "." + std::string(record_name) + ".";
}

// The process number in a temporary file's name "<prefix><pid>.<n>", or
// nothing for any other name.
std::optional<pid_t> TemporaryFileOwner(std::string_view name, const std::string& prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  // from_chars would take a sign too.
  if (name.empty() || name.front() < '0' || name.front() > '9') return std::nullopt;
  int pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid == 0) return std::nullopt;
  const std::string_view rest = name.substr(static_cast<size_t>(end - name.data()));
  if (rest.size() < 2 || rest.front() != '.') return std::nullopt;
  if (rest.find_first_not_of("0123456789", 1) != std::string_view::npos) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves of ended runs left in `directory`
// (killed part-way, they had no chance to). A file of a process that still
// runs may be its save in progress and stays; one with this process's
// number is an earlier run's, as this process has no save in progress.
void RemoveLeftoverTemporaryFiles(const std::string& directory, const std::string& prefix) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  const int saved_errno = errno;
  while (const dirent* entry = readdir(listing)) {
    const std::optional<pid_t> owner = TemporaryFileOwner(entry->d_name, prefix);
    if (!owner) continue;
    const bool ended = *owner == getpid() || (kill(*owner, 0) != 0 && errno == ESRCH);
    struct stat info {};
    if (ended && fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      unlinkat(dirfd(listing), entry->d_name, 0);
    }
  }
  closedir(listing);
  errno = saved_errno;
}

// The leftovers can lie beside the record file `name` and beside `target`,
// the file its links lead to, where saves make their temporary files.
void RemoveLeftoversOfEarlierSaves(std::string_view name, const std::string& target) {
  const std::string prefix = TemporaryPrefix(name);
  const std::string directory = DirectoryOf(std::string(name));
  RemoveLeftoverTemporaryFiles(directory, prefix);
  if (DirectoryOf(target) != directory) RemoveLeftoverTemporaryFiles(DirectoryOf(target), prefix);
}

// Opens `path` with `flags` when it is a regular file, checked on what was
// opened, which `info` then describes; -1 with errno set otherwise.
int OpenRegularFile(const std::string& path, int flags, struct stat& info) {
  const int fd = open(path.c_str(), flags | kOpenFlags);
  if (fd < 0) return -1;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = NotARegularFileError(info.st_mode);
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Holds back every signal that can be held while a save runs, so that none
// ends the program with a temporary file or half a record left; one that
// comes meanwhile takes effect once the save is over. The faults a program
// causes itself are not held: the system would not hold them anyway.
class SaveSignalsHeld {
 public:
  SaveSignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&held, fault);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SaveSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SaveSignalsHeld(const SaveSignalsHeld&) = delete;
  SaveSignalsHeld& operator=(const SaveSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A write past the file-size limit fails with EFBIG and also raises
// SIGXFSZ, held during the save; the failure is reported as an error, so
// the signal it raised must not end the program afterwards.
void TakeBackFileSizeSignal() {
  sigset_t file_size;
  sigemptyset(&file_size);
  sigaddset(&file_size, SIGXFSZ);
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGXFSZ) != 1) return;
  const timespec no_wait{0, 0};
  sigtimedwait(&file_size, nullptr, &no_wait);
}

// Writes the record at the file's offset with one call: 0, the system's
// error, or 101 when the call took fewer bytes than the record holds.
int WriteRecord(int fd, std::span<const uint8_t> bytes) {
  const RecordWriter writer = record_writer ? record_writer : &write;
  ssize_t written;
  do {
    written = writer(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    const int error = errno;
    if (error == EFBIG) TakeBackFileSizeSignal();
    return error;
  }
  return written < static_cast<ssize_t>(bytes.size()) ? kShortWrite : 0;
}

// True when a file the user may write gives its identity to a new file in
// its place: the user owns it and it has one name, so owner, links and
// (where the user may set them) group and permissions all carry over.
bool ReplacingKeepsIdentity(int fd, const struct stat& info) {
  if (info.st_uid != geteuid() || info.st_nlink != 1) return false;
#if defined(__linux__)
  // A file's access list would not carry over.
  if (fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0) return false;
#else
  (void)fd;
#endif
  return true;
}

// How an attempt to replace the file whole went.
enum class Replacing {
  kDone,
  kNotPossible,   // no new file could be made with the old one's identity, or no room for it
  kFailed,
};
struct ReplaceResult {
  Replacing outcome;
  int error;
};

// Writes the record to a new file beside `target`, flushes it to disk and
// renames it over `target`, which then holds either the old record or the
// new one whatever happens. `old_info` describes the file replaced, if any.
// The new file is gone again when this does not succeed.
ReplaceResult ReplaceWhole(const std::string& target, const std::string& prefix,
                           const struct stat* old_info, std::span<const uint8_t> bytes) {
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = DirectoryOf(target) + "/" + prefix + std::to_string(getpid()) + "." +
                std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return {Replacing::kNotPossible, errno};
  }
  auto give_up = [&](Replacing outcome, int error) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return ReplaceResult{outcome, error};
  };
  auto no_room = [](int error) {
    return error == ENOSPC || error == EDQUOT ? Replacing::kNotPossible : Replacing::kFailed;
  };

  if (old_info != nullptr) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return give_up(Replacing::kFailed, errno);
    if (made.st_gid != old_info->st_gid &&
        fchown(fd, static_cast<uid_t>(-1), old_info->st_gid) != 0) {
      return give_up(Replacing::kNotPossible, errno);
    }
    if (fchmod(fd, old_info->st_mode & 07777) != 0) return give_up(Replacing::kNotPossible, errno);
  }
  if (const int error = WriteRecord(fd, bytes)) return give_up(no_room(error), error);
  if (fsync(fd) != 0) return give_up(no_room(errno), errno);
  const int closing = close(fd);
  fd = -1;
  if (closing != 0) return give_up(no_room(errno), errno);

  // Whatever took the old file's place meanwhile is replaced only when it is
  // a regular file too.
  struct stat now {};
  if (lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
    return give_up(Replacing::kFailed, NotARegularFileError(now.st_mode));
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) return give_up(Replacing::kFailed, errno);

  // The rename is on disk once the directory is; a file system that cannot
  // flush a directory has already kept it.
  const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return {Replacing::kDone, 0};
}

// Writes the record over the start of the open file and cuts the file
// behind it. The record goes first so that a write that fails part-way
// still leaves a file with a whole record to read.
int WriteInPlace(int fd, std::span<const uint8_t> bytes) {
  if (const int error = WriteRecord(fd, bytes)) return error;
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  if (fsync(fd) != 0) return errno;
  return 0;
}

}   // namespace

void SetRecordWriter(RecordWriter writer) {
  record_writer = writer;
}

bool PosixRecordFileExists(std::string_view name, int& error) {
  error = 0;
  const std::string path(name);
  std::string target = path;
  bool found = false;
  struct stat info {};
  // Links that lead nowhere leave only the file's own directory to clear.
  if (FollowLinks(target, found, info) != 0) target = path;
  RemoveLeftoversOfEarlierSaves(name, target);
  // Only a regular file counts; anything else is not even opened.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = OpenRegularFile(path, O_RDWR, info);
  if (fd < 0) return false;
  if (close(fd) != 0) error = errno;
  return true;
}

int PosixReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  struct stat info {};
  const int fd = OpenRegularFile(std::string(name), O_RDONLY, info);
  if (fd < 0) return errno;
  size_t got = 0;
  while (got < record.size()) {
    const ssize_t n = read(fd, record.data() + got, record.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CloseAndFail(fd, errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < record.size()) return CloseAndFail(fd, kShortRead);
  if (close(fd) != 0) return errno;
  return 0;
}

int PosixWriteRecordFile(std::string_view name, std::span<const uint8_t> record) {
  std::string target(name);
  bool found = false;
  struct stat info {};
  if (const int error = FollowLinks(target, found, info)) return error;
  RemoveLeftoversOfEarlierSaves(name, target);
  // Only a regular file is ever written or replaced; anything else is left
  // as it is, unopened.
  if (found && !S_ISREG(info.st_mode)) return NotARegularFileError(info.st_mode);

  const std::string prefix = TemporaryPrefix(name);
  const SaveSignalsHeld held;

  if (!found) {
    const ReplaceResult result = ReplaceWhole(target, prefix, nullptr, record);
    return result.outcome == Replacing::kDone ? 0 : result.error;
  }

  // A file the user may not write keeps its record, replaced or not.
  const int fd = OpenRegularFile(target, O_WRONLY | O_NOFOLLOW, info);
  if (fd < 0) return errno;
  if (ReplacingKeepsIdentity(fd, info)) {
    const ReplaceResult result = ReplaceWhole(target, prefix, &info, record);
    if (result.outcome != Replacing::kNotPossible) {
      close(fd);
      return result.outcome == Replacing::kFailed ? result.error : 0;
    }
  }
  // Otherwise the file itself is written, as it is where a new one would
  // not be the same file: another owner's, one with other names, one in a
  // directory the user may not add to, or a full disk.
  if (const int error = WriteInPlace(fd, record)) return CloseAndFail(fd, error);
  if (close(fd) != 0) return errno;
  return 0;
}

}   // namespace quarnelbrook::detail
