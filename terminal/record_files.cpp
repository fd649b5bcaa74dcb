#include "terminal/record_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <charconv>
#include <string>
#include <utility>

#include "terminal/held_signals.h"

namespace quarnelbrook::detail {

namespace {

constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
constexpr int kMaxLinkHops = 40;   // as many as the kernel follows

// Opening a file never waits (a FIFO with no writer would hold it for good)
// and never makes a terminal the program's controlling one.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A directory is opened only to name files in it.
#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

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

// A name in an open directory: where a record file lies. Every call on the
// file is made relative to the directory, so no path is ever longer than
// one link's text, however long the chain of links that led here.
class Place {
 public:
  Place() = default;
  ~Place() {
    if (directory_ >= 0) close(directory_);
  }
  Place(Place&& other) noexcept
      : directory_(std::exchange(other.directory_, -1)), name_(std::move(other.name_)) {}
  Place& operator=(Place&& other) noexcept {
    std::swap(directory_, other.directory_);
    name_.swap(other.name_);
    return *this;
  }

  // Opens the directory part of `path`, read relative to the directory
  // `from` (or the working directory), and keeps its last name. 0 or the
  // system's error.
  int Open(int from, std::string_view path) {
    if (path.empty()) return ENOENT;
    const size_t slash = path.rfind('/');
    std::string directory = ".";
    if (slash != std::string_view::npos) directory = path.substr(0, slash == 0 ? 1 : slash);
    name_ = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name_.empty()) name_ = '.';   // "dir/" names the directory itself
    const int opened = openat(from, directory.c_str(), kDirectoryFlags);
    if (opened < 0) return errno;
    if (directory_ >= 0) close(directory_);
    directory_ = opened;
    return 0;
  }

  int directory() const { return directory_; }
  const char* name() const { return name_.c_str(); }

 private:
  int directory_ = -1;
  std::string name_;
};

// Whether two descriptions are of one file.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Follows every symbolic link on the way from `name` to what it finally
// stands for, link by link as the kernel does; the last one may point at a
// file that does not exist yet. `found` tells whether it does, and `info`
// then describes it (never a link). Returns 0 or the system's error.
int FollowLinks(std::string_view name, Place& place, bool& found, struct stat& info) {
  if (const int error = place.Open(AT_FDCWD, name)) return error;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    found = fstatat(place.directory(), place.name(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length =
        readlinkat(place.directory(), place.name(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<size_t>(length));
    Place next;   // relative to the link's own directory; an absolute target ignores it
    if (const int error = next.Open(place.directory(), target)) return error;
    place = std::move(next);
  }
  return ELOOP;
}

// A save of "NAME" makes its temporary file as ".NAME.<pid>.<n>" beside the
// file it replaces; this is the part before the process number.
std::string TemporaryPrefix(std::string_view record_name) {
  const size_t slash = record_name.rfind('/');
  if (slash != std::string_view::npos) record_name.remove_prefix(slash + 1);
  return '.' + std::string(record_name) + '.';
}

// Whether `name` is a temporary file's, "<prefix><pid>.<n>". The process
// number only keeps the names of saves apart; whether a save still runs is
// told by its lock, as another pid namespace may number its processes alike.
bool IsTemporaryFileName(std::string_view name, const std::string& prefix) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  // from_chars would take a sign too.
  if (name.empty() || name.front() < '0' || name.front() > '9') return false;
  int pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid == 0) return false;
  const std::string_view rest = name.substr(static_cast<size_t>(end - name.data()));
  return rest.size() >= 2 && rest.front() == '.' &&
         rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Removes the temporary file `name` in `directory` when it is a leftover:
// a regular file of this user whose lock no save holds. A save holds the
// lock on its temporary file from its start to its end, in whatever process
// namespace it runs, so a file whose lock is held is a save in progress and
// stays. Another user's file stays too, whatever root may remove.
void RemoveIfLeftOver(int directory, const char* name) {
  struct stat listed {};
  if (fstatat(directory, name, &listed, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(listed.st_mode) ||
      listed.st_uid != geteuid()) {
    return;
  }
  int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | kOpenFlags);
  if (fd < 0 && errno == EACCES) fd = openat(directory, name, O_WRONLY | O_NOFOLLOW | kOpenFlags);
  if (fd < 0) return;
  struct stat opened {};
  struct stat now {};
  if (fstat(fd, &opened) == 0 && SameFile(opened, listed) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(directory, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened)) {
    unlinkat(directory, name, 0);
  }
  close(fd);
}

// Removes the temporary files that saves of ended runs left in `directory`
// (killed part-way, they had no chance to).
void RemoveLeftoverTemporaryFiles(int directory, const std::string& prefix) {
  const int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    if (IsTemporaryFileName(entry->d_name, prefix)) RemoveIfLeftOver(dirfd(listing), entry->d_name);
  }
  closedir(listing);
}

// The leftovers can lie beside the record file `name` and beside `target`,
// the place its links lead to, where saves make their temporary files.
void RemoveLeftoversOfEarlierSaves(std::string_view name, const Place& target) {
  const int saved_errno = errno;
  const std::string prefix = TemporaryPrefix(name);
  Place own;
  struct stat own_directory {};
  struct stat target_directory {};
  if (own.Open(AT_FDCWD, name) == 0) {
    RemoveLeftoverTemporaryFiles(own.directory(), prefix);
    if (target.directory() >= 0 && fstat(own.directory(), &own_directory) == 0 &&
        fstat(target.directory(), &target_directory) == 0 &&
        !SameFile(own_directory, target_directory)) {
      RemoveLeftoverTemporaryFiles(target.directory(), prefix);
    }
  }
  errno = saved_errno;
}

// Opens `path` in `directory` with `flags` when it is a regular file,
// checked on what was opened, which `info` then describes; -1 with errno
// set otherwise.
int OpenRegularFile(int directory, const char* path, int flags, struct stat& info) {
  const int fd = openat(directory, path, flags | kOpenFlags);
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

// A write past the file-size limit fails with EFBIG and also raises
// SIGXFSZ, held during the save; the failure is reported as an error, so
// the signal it raised must not end the program afterwards.
void TakeBackFileSizeSignal() {
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGXFSZ) != 1) return;
  // Ignoring a pending signal discards it; the action is put back at once,
  // while the save still holds the signal back. (sigtimedwait would take
  // it too, but not every system has it.)
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGXFSZ, &ignore, &before) == 0) sigaction(SIGXFSZ, &before, nullptr);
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

// Makes a new temporary file beside `target` and takes its lock, which
// it holds as long as the file is open: leftover clean-up, in this process
// or any other, then leaves it alone. `fd` is -1 and the result the
// system's error when no file could be made.
int MakeTemporaryFile(const Place& target, const std::string& prefix, std::string& temporary,
                      int& fd) {
  constexpr unsigned kMaxAttempts = 10000;   // names taken by other saves, or their leftovers
  for (unsigned attempt = 0; attempt < kMaxAttempts; ++attempt) {
    temporary = prefix + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd = openat(target.directory(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // Between the making and the lock, a clean-up may have taken the lock
    // and removed the file: then it is another name's turn. A file system
    // without locks has none for a clean-up either.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) {
      close(fd);
      continue;
    }
    struct stat made {};
    struct stat named {};
    if (fstat(fd, &made) == 0 &&
        fstatat(target.directory(), temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(made, named)) {
      return 0;
    }
    close(fd);
  }
  fd = -1;
  return EEXIST;
}

// Writes the record to a new file beside `target`, flushes it to disk and
// renames it over `target`, which then holds either the old record or the
// new one whatever happens. `old_info` describes the file replaced, if any.
// The new file is gone again when this does not succeed.
ReplaceResult ReplaceWhole(const Place& target, const std::string& prefix,
                           const struct stat* old_info, std::span<const uint8_t> bytes) {
  std::string temporary;
  int fd = -1;
  if (const int error = MakeTemporaryFile(target, prefix, temporary, fd)) {
    return {Replacing::kNotPossible, error};
  }
  int lock = -1;   // holds the lock from the close of `fd` to the rename
  auto give_up = [&](Replacing outcome, int error) {
    unlinkat(target.directory(), temporary.c_str(), 0);   // still locked: no clean-up races it
    if (fd >= 0) close(fd);
    if (lock >= 0) close(lock);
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
  lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock < 0) return give_up(Replacing::kFailed, errno);
  const int closing = close(fd);
  fd = -1;
  if (closing != 0) return give_up(no_room(errno), errno);

  // Whatever took the old file's place meanwhile is replaced only when it is
  // a regular file too.
  struct stat now {};
  if (fstatat(target.directory(), target.name(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(now.st_mode)) {
    return give_up(Replacing::kFailed, NotARegularFileError(now.st_mode));
  }
  if (renameat(target.directory(), temporary.c_str(), target.directory(), target.name()) != 0) {
    // A name that cannot be replaced (a file mounted over it, as a
    // container's single-file volume is) is written in place.
    const int error = errno;
    return give_up(error == EBUSY || error == EXDEV ? Replacing::kNotPossible : Replacing::kFailed,
                   error);
  }
  close(lock);

  // The rename is on disk once the directory is; a file system that cannot
  // flush a directory has already kept it.
  const int directory = openat(target.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  Place target;
  bool found = false;
  struct stat info {};
  // Links that lead nowhere leave only the file's own directory to clear.
  const bool followed = FollowLinks(name, target, found, info) == 0;
  if (!followed) target = Place();
  RemoveLeftoversOfEarlierSaves(name, target);
  // Only a regular file counts; anything else is not even opened. The walk
  // above has already looked at what the name stands for.
  if (!followed || !found || !S_ISREG(info.st_mode)) return false;
  const int fd = OpenRegularFile(target.directory(), target.name(), O_RDWR | O_NOFOLLOW, info);
  if (fd < 0) return false;
  if (close(fd) != 0) error = errno;
  return true;
}

int PosixReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  struct stat info {};
  const int fd = OpenRegularFile(AT_FDCWD, std::string(name).c_str(), O_RDONLY, info);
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
  Place target;
  bool found = false;
  struct stat info {};
  if (const int error = FollowLinks(name, target, found, info)) return error;
  RemoveLeftoversOfEarlierSaves(name, target);
  // Only a regular file is ever written or replaced; anything else is left
  // as it is, unopened.
  if (found && !S_ISREG(info.st_mode)) return NotARegularFileError(info.st_mode);

  const std::string prefix = TemporaryPrefix(name);
  const HeldSignals held;

  if (!found) {
    const ReplaceResult result = ReplaceWhole(target, prefix, nullptr, record);
    return result.outcome == Replacing::kDone ? 0 : result.error;
  }

  // A file the user may not write keeps its record, replaced or not.
  const int fd = OpenRegularFile(target.directory(), target.name(), O_WRONLY | O_NOFOLLOW, info);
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
  // directory the user may not add to, a full disk, or a name that cannot
  // be replaced.
  if (const int error = WriteInPlace(fd, record)) return CloseAndFail(fd, error);
  if (close(fd) != 0) return errno;
  return 0;
}

}   // namespace quarnelbrook::detail
