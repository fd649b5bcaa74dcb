#include "terminal/record_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminal/held_signals.h"

namespace quarnelbrook::detail {

namespace {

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
int step_failures[2] = {0, 0};

// 0, or the error the tests made `step` fail with.
int StepFailure(RecordStep step) {
  return step_failures[static_cast<int>(step)];
}

// The error a save or a read of something other than a regular file ends
// with: the system's own for a directory, "no such device or address" for the rest.
int NotARegularFileError(mode_t mode) {
  return S_ISDIR(mode) ? EISDIR : ENXIO;
}

// A name in an open directory: where a record file lies. Every call on the
// file is made relative to the directory, so no path is ever longer than
// one link's text, however long the chain of links that led here.
class Place : public RecordPlace {
 public:
  Place() = default;
  ~Place() override {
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
// then describes it (never a link). `own` gets the name's own place when
// the links led to another directory. Returns 0 or the system's error.
int FollowLinks(std::string_view name, Place& place, std::unique_ptr<Place>& own, bool& found,
                struct stat& info) {
  if (const int error = place.Open(AT_FDCWD, name)) return error;
  int hop = 0;
  for (;; ++hop) {
    found = fstatat(place.directory(), place.name(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found) {
      if (errno != ENOENT) return errno;
      break;
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (hop == kMaxLinkHops) return ELOOP;
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length =
        readlinkat(place.directory(), place.name(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<size_t>(length));
    Place next;   // relative to the link's own directory; an absolute target ignores it
    if (const int error = next.Open(place.directory(), target)) return error;
    if (!own) own = std::make_unique<Place>(std::move(place));
    place = std::move(next);
  }
  struct stat own_directory {};
  struct stat target_directory {};
  if (own && fstat(own->directory(), &own_directory) == 0 &&
      fstat(place.directory(), &target_directory) == 0 &&
      SameFile(own_directory, target_directory)) {
    own.reset();
  }
  return 0;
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

#if defined(__linux__)
// Whether the file carries what a new file in its place would not: an
// extended attribute of the user's own, or a flag its owner may set
// (chattr's no-dump and synchronous updates among them). One that cannot be
// told counts as carrying them.
bool CarriesUserAttributes(int fd) {
  const ssize_t size = flistxattr(fd, nullptr, 0);
  if (size > 0) {
    std::string names(static_cast<size_t>(size), '\0');
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got < 0) return true;
    names.resize(static_cast<size_t>(got));
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
      if (names.compare(at, 5, "user.") == 0) return true;
    }
  }
  int flags = 0;
  return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_FL_USER_MODIFIABLE) != 0;
}
#endif

// True when a file the user may write gives its identity to a new file in
// its place: the user owns it and it has one name, so owner, links and
// (where the user may set them) group and permissions all carry over.
bool ReplacingKeepsIdentity(int fd, const struct stat& info) {
  if (info.st_uid != geteuid() || info.st_nlink != 1) return false;
#if defined(__linux__)
  // A file's access list would not carry over.
  if (fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0) return false;
  if (CarriesUserAttributes(fd)) return false;
#else
  (void)fd;
#endif
  return true;
}

// An open file, and for a temporary file the lock that outlives its close
// until the file is in place or gone.
class PosixFile : public RecordFile {
 public:
  PosixFile(int fd, const struct stat& info, bool temporary)
      : fd_(fd), info_(info), temporary_(temporary) {}
  ~PosixFile() override {
    if (fd_ >= 0) close(fd_);
    if (lock_ >= 0) close(lock_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int fd() const { return fd_; }
  const struct stat& info() const { return info_; }

  RecordTransfer Read(std::span<uint8_t> into) override {
    ssize_t n;
    do {
      n = read(fd_, into.data(), into.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {0, errno};
    return {static_cast<size_t>(n), 0};
  }
  RecordTransfer Write(std::span<const uint8_t> bytes) override {
    const RecordWriter writer = record_writer ? record_writer : &write;
    ssize_t written;
    do {
      written = writer(fd_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      const int error = errno;
      if (error == EFBIG) TakeBackFileSizeSignal();
      return {0, error};
    }
    return {static_cast<size_t>(written), 0};
  }
  int Truncate(size_t size) override {
    return ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : errno;
  }
  int Sync() override { return fsync(fd_) == 0 ? 0 : errno; }
  int Close() override {
    if (fd_ < 0) return 0;
    if (temporary_) {
      lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
      if (lock_ < 0) return errno;
    }
    const int closing = close(fd_);
    fd_ = -1;
    return closing == 0 ? 0 : errno;
  }

 private:
  int fd_;
  int lock_ = -1;
  struct stat info_;
  bool temporary_;
};

const Place& PlaceOf(const RecordPlace& place) {
  return static_cast<const Place&>(place);
}

class PosixStore : public RecordFilePrimitives {
 public:
  RecordLookup Find(std::string_view name) override {
    RecordLookup found;
    auto target = std::make_unique<Place>();
    std::unique_ptr<Place> own;
    bool exists = false;
    struct stat info {};
    found.error = FollowLinks(name, *target, own, exists, info);
    if (found.error != 0) return found;
    if (!exists) {
      found.entry = RecordEntry::kMissing;
      found.error = ENOENT;
    } else if (!S_ISREG(info.st_mode)) {
      found.entry = RecordEntry::kNotRegular;
      found.error = NotARegularFileError(info.st_mode);
    } else {
      found.entry = RecordEntry::kRegular;
    }
    found.place = std::move(target);
    found.own = std::move(own);
    return found;
  }

  std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess access,
                                   int& error) override {
    const int flags = access == RecordAccess::kRead    ? O_RDONLY
                      : access == RecordAccess::kWrite ? O_WRONLY
                                                       : O_RDWR;
    struct stat info {};
    const int fd = OpenRegularFile(PlaceOf(place).directory(), PlaceOf(place).name(),
                                   flags | O_NOFOLLOW, info);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, info, false);
  }

  bool ReplacingKeepsIdentity(const RecordPlace&, RecordFile& file) override {
    const auto& opened = static_cast<PosixFile&>(file);
    return detail::ReplacingKeepsIdentity(opened.fd(), opened.info());
  }

  uint64_t ProcessNumber() override { return static_cast<uint64_t>(getpid()); }

  // The lock is taken at once. Between the making and the lock a clean-up
  // may have taken the lock and removed the file: then the name counts as
  // taken. A file system without locks has none for a clean-up either.
  MadeTemporary MakeTemporary(const RecordPlace& place, const std::string& name,
                              bool like_target) override {
    const Place& beside = PlaceOf(place);
    const int fd = openat(beside.directory(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return {nullptr, errno == EEXIST, errno};
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) {   // a clean-up has it: the file goes
      close(fd);
      return {nullptr, true, EEXIST};
    }
    struct stat made {};
    int look_failure = StepFailure(RecordStep::kLookAtTemporary);
    if (look_failure == 0 && fstat(fd, &made) != 0) look_failure = errno;
    if (look_failure != 0) {
      // Made but not to be told from another's: its lock let go, it is
      // removed as a leftover is, which leaves a file another save holds.
      close(fd);
      RemoveIfLeftOver(beside.directory(), name.c_str());
      return {nullptr, false, look_failure};
    }
    struct stat named {};
    if (fstatat(beside.directory(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(made, named)) {
      close(fd);
      return {nullptr, true, EEXIST};
    }
    auto file = std::make_unique<PosixFile>(fd, made, true);
    if (like_target) {
      struct stat old {};
      int error = 0;
      if (fstatat(beside.directory(), beside.name(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
          (made.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) ||
          fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
      }
      if (error != 0) {
        unlinkat(beside.directory(), name.c_str(), 0);   // still locked: no clean-up races it
        return {nullptr, false, error};
      }
    }
    return {std::move(file), false, 0};
  }

  Replaced Replace(const RecordPlace& place, const std::string& name, bool) override {
    const Place& target = PlaceOf(place);
    // Whatever took the old file's place meanwhile is replaced only when it
    // is a regular file too.
    struct stat now {};
    if (fstatat(target.directory(), target.name(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(now.st_mode)) {
      return {Replacing::kFailed, NotARegularFileError(now.st_mode)};
    }
    if (renameat(target.directory(), name.c_str(), target.directory(), target.name()) != 0) {
      // A name that cannot be replaced: a file mounted over it, as a
      // container's single-file volume is.
      const int error = errno;
      return {error == EBUSY || error == EXDEV ? Replacing::kNameFixed : Replacing::kFailed, error};
    }
    // The rename is on disk once the directory is. A file system that
    // cannot flush a directory (EINVAL) has already kept it; a directory
    // the user may not read does not open to be flushed, and is left to the
    // system. Any other failure leaves the rename not known to be kept.
    const int directory = openat(target.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      int error = StepFailure(RecordStep::kFlushDirectory);
      if (error == 0 && fsync(directory) != 0) error = errno;
      close(directory);
      if (error != 0 && error != EINVAL && error != ENOTSUP) return {Replacing::kNotKept, error};
    }
    return {Replacing::kDone, 0};
  }

  void Remove(const RecordPlace& place, const std::string& name) override {
    unlinkat(PlaceOf(place).directory(), name.c_str(), 0);
  }

  std::vector<std::string> NamesBeside(const RecordPlace& place, std::string_view prefix) override {
    std::vector<std::string> names;
    const int listed = openat(PlaceOf(place).directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    DIR* listing = fdopendir(listed);
    if (listing == nullptr) {
      close(listed);
      return names;
    }
    while (const dirent* entry = readdir(listing)) {
      if (std::string_view(entry->d_name).starts_with(prefix)) names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
  }

  // The process number says nothing here: another pid namespace may number
  // its processes alike. The lock tells.
  void RemoveUnlessHeld(const RecordPlace& place, const std::string& name, uint64_t) override {
    RemoveIfLeftOver(PlaceOf(place).directory(), name.c_str());
  }

  void BeginSave() override { held_.emplace(); }
  void EndSave() override { held_.reset(); }

 private:
  std::optional<HeldSignals> held_;
};

}   // namespace

void SetRecordWriter(RecordWriter writer) {
  record_writer = writer;
}

void FailRecordStep(RecordStep step, int error) {
  step_failures[static_cast<int>(step)] = error;
}

RecordFilePrimitives& PosixRecordFiles() {
  static PosixStore store;
  return store;
}

}   // namespace quarnelbrook::detail
