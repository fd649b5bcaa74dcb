#include "demo/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "console/console.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

std::array<int16_t, kSettingsWords> ColorSettings{};

namespace {

constexpr size_t kMaxFileNameLength = 14;
constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
constexpr int kMaxLinkHops = 40;   // as many as the kernel follows

SettingsWriter settings_writer = nullptr;

[[noreturn]] void FailWithErrno(std::string_view place) {
  RunTimeError(errno, place);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path the name finally stands for once every symbolic link on the way
// is followed; the last one may point at a file that does not exist yet.
// `found` tells whether it does, and `info` then describes it.
std::string FollowLinks(std::string path, bool& found, struct stat& info) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    found = lstat(path.c_str(), &info) == 0;
    if (!found || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) FailWithErrno("SaveSettings");
    target.resize(static_cast<size_t>(length));
    path = (target.front() == '/') ? target : DirectoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  FailWithErrno("SaveSettings");
}

void EncodeRecord(uint8_t (&bytes)[kSettingsBytes]) {
  for (int i = 0; i < kSettingsWords; ++i) {
    const auto word = static_cast<uint16_t>(ColorSettings[static_cast<size_t>(i)]);
    bytes[2 * i] = static_cast<uint8_t>(word & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
}

void DecodeRecord(const uint8_t (&bytes)[kSettingsBytes]) {
  for (int i = 0; i < kSettingsWords; ++i) {
    const auto word = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    ColorSettings[static_cast<size_t>(i)] = static_cast<int16_t>(word);
  }
}

// Creates a file no one else has in `directory`; its mode follows the umask
// like any new file.
int CreateTemporaryFile(const std::string& directory, std::string& name) {
  for (unsigned attempt = 0;; ++attempt) {
    name = directory + "/.IO23.CFG." + std::to_string(getpid()) + "." + std::to_string(attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

// Ends the program for a failure after the temporary file was made; the
// file goes first so that nothing of the attempt is left behind.
[[noreturn]] void Abandon(int fd, const std::string& temporary, int code) {
  if (fd >= 0) close(fd);
  unlink(temporary.c_str());
  RunTimeError(code, "SaveSettings");
}

// Holds back the signals that end the program while the temporary file
// exists: one that comes meanwhile ends the program once the file has been
// renamed or removed, not with the file left behind.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}   // namespace

void SetSettingsWriter(SettingsWriter writer) {
  settings_writer = writer;
}

bool FileExists(std::string_view name) {
  const std::string path(name.substr(0, kMaxFileNameLength));
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  if (close(fd) != 0) FailWithErrno("FileExists");
  return true;
}

void ReadColorSettings() {
  const int fd = open(kSettingsFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) FailWithErrno("LoadSettings");
  uint8_t bytes[kSettingsBytes];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      RunTimeError(error, "LoadSettings");
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes) {
    close(fd);
    RunTimeError(kShortRead, "LoadSettings");
  }
  if (close(fd) != 0) FailWithErrno("LoadSettings");
  DecodeRecord(bytes);
}

void WriteColorSettings() {
  bool replaces_file = false;
  struct stat old_info {};
  const std::string target = FollowLinks(kSettingsFileName, replaces_file, old_info);
  const std::string target_directory = DirectoryOf(target);

  // A file the user may not write keeps its record, as it would if it were
  // written in place; so does a directory of that name.
  if (replaces_file) {
    const int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) FailWithErrno("SaveSettings");
    close(probe);
  }

  std::string temporary;
  std::optional<EndingSignalsHeld> held(std::in_place);
  const int fd = CreateTemporaryFile(target_directory, temporary);
  if (fd < 0) FailWithErrno("SaveSettings");
  if (replaces_file) {
    // The new file takes over the old one's permissions (and owner, where
    // the user may give it).
    if (fchmod(fd, old_info.st_mode & 07777) != 0) Abandon(fd, temporary, errno);
    if (old_info.st_uid != geteuid() || old_info.st_gid != getegid()) {
      (void)!fchown(fd, old_info.st_uid, old_info.st_gid);
    }
  }

  uint8_t bytes[kSettingsBytes];
  EncodeRecord(bytes);
  const SettingsWriter writer = settings_writer ? settings_writer : &write;
  ssize_t written;
  do {
    written = writer(fd, bytes, sizeof bytes);
  } while (written < 0 && errno == EINTR);
  if (written < 0) Abandon(fd, temporary, errno);
  if (written < static_cast<ssize_t>(sizeof bytes)) Abandon(fd, temporary, kShortWrite);
  if (fsync(fd) != 0) Abandon(fd, temporary, errno);
  if (close(fd) != 0) Abandon(-1, temporary, errno);
  if (rename(temporary.c_str(), target.c_str()) != 0) Abandon(-1, temporary, errno);
  held.reset();

  // The rename is on disk once the directory is; a file system that cannot
  // flush a directory has already kept it.
  const int directory = open(target_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
}

void LoadSettings() {
  if (FileExists(kSettingsFileName) && !IsMonochrome()) {
    ReadColorSettings();
    ScreenBackground = ColorSettings[0];
    ScreenForeground = ColorSettings[1];
  } else {
    ScreenBackground = 0;
    ScreenForeground = 7;
  }
}

void SaveSettings() {
  ColorSettings.fill(0);
  ColorSettings[0] = ScreenBackground;
  ColorSettings[1] = ScreenForeground;
  WriteColorSettings();
}
