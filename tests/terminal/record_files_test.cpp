// The record files on a POSIX file system: the contract's table of cases,
// and what only this store has: links, owners, permissions and access
// lists, FIFOs, sockets and devices, mounts, locks held in other processes.
#include "terminal/record_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/record_store_contract.h"
#include "tests/support/scratch_directory.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kName[] = "IO23.CFG";
constexpr size_t kRecordBytes = 128;

bool Exists(const std::string& name) {
  int error = -1;
  const bool exists = RecordStoreExists(PosixRecordFiles(), name, error);
  EXPECT_EQ(error, 0) << name;
  return exists;
}

// The first 128 bytes of the file, and what the read gave.
struct ReadResult {
  int error;
  Bytes bytes;
};
ReadResult Read(const std::string& name = kName) {
  Bytes bytes(kRecordBytes, 0xEE);
  const int error = RecordStoreRead(PosixRecordFiles(), name, bytes);
  return {error, bytes};
}

int Save(const Bytes& record) {
  return RecordStoreWrite(PosixRecordFiles(), kName, record);
}

class RecordFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetRecordWriter(nullptr);
    FailRecordStep(RecordStep::kLookAtTemporary, 0);
    FailRecordStep(RecordStep::kFlushDirectory, 0);
  }

  ScratchDirectory dir_;
};

// The inode flags chattr sets (the kernel's numbers, as <linux/fs.h> has
// them; that header and <sys/mount.h> do not go together).
constexpr int kNoDumpFlag = 0x40, kSyncFlag = 0x8;
int InodeFlags(const char* name) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK);
  int flags = 0;
  if (fd < 0 || ioctl(fd, _IOR('f', 1, long), &flags) != 0) flags = -1;
  if (fd >= 0) close(fd);
  return flags;
}
bool AddInodeFlags(const char* name, int more) {
  const int flags = InodeFlags(name);
  if (flags < 0) return false;
  const int fd = open(name, O_RDONLY | O_NONBLOCK);
  int now = flags | more;
  const bool set = fd >= 0 && ioctl(fd, _IOW('f', 2, long), &now) == 0;
  if (fd >= 0) close(fd);
  return set && (InodeFlags(name) & more) == more;
}

#define SKIP_UNLESS_UNPRIVILEGED(scope) \
  if (!(scope).ok()) GTEST_SKIP() << "running as root and cannot give it up (seteuid)"

TEST_F(RecordFilesTest, ReplacesAnExistingFileWholeKeepingItsMode) {
  WriteFileBytes(kName, Bytes(300, 0x77));
  chmod(kName, 0640);
  EXPECT_EQ(Save(SettingsRecord(1, 14)), 0);

  EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
  struct stat info {};
  ASSERT_EQ(stat(kName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kName});
}

TEST_F(RecordFilesTest, SavesThroughASymbolicLinkToItsTarget) {
  std::filesystem::create_directory("elsewhere");
  WriteFileBytes("elsewhere/colors.cfg", SettingsRecord(0, 7));
  std::filesystem::create_symlink("elsewhere/colors.cfg", kName);
  EXPECT_EQ(Save(SettingsRecord(2, 15)), 0);

  EXPECT_TRUE(std::filesystem::is_symlink(kName));
  EXPECT_EQ(ReadFileBytes("elsewhere/colors.cfg"), SettingsRecord(2, 15));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{kName, "elsewhere"}));
  EXPECT_EQ(ScratchDirectory::EntriesOf("elsewhere"), std::vector<std::string>{"colors.cfg"});

  // A link whose target is not there yet creates the target.
  std::filesystem::create_symlink("elsewhere/new.cfg", "LINK.CFG");
  std::filesystem::remove(kName);
  std::filesystem::create_symlink("LINK.CFG", kName);
  EXPECT_EQ(Save(SettingsRecord(2, 15)), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(kName));
  EXPECT_EQ(ReadFileBytes("elsewhere/new.cfg"), SettingsRecord(2, 15));
}

// In a writable directory (the contract's case) a rename could replace a
// file the user may not write, and must not; in one the user may not
// write either, the file is no more written in place.
TEST_F(RecordFilesTest, AFileTheUserMayNotWriteInADirectoryTheUserMayNotWriteFailsTheSave) {
  const Bytes old_record = SettingsRecord(4, 12);
  WriteFileBytes(kName, old_record);
  chmod(kName, 0444);
  chmod(dir_.path().c_str(), 0555);
  UnprivilegedScope scope;
  SKIP_UNLESS_UNPRIVILEGED(scope);
  EXPECT_EQ(Save(SettingsRecord(1, 14)), EACCES);
  EXPECT_EQ(ReadFileBytes(kName), old_record);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kName});
}

// Where a new file could not take the old one's place as the same file, the
// save writes the file itself, as a plain write would, and succeeds: the
// file keeps its owner, its other names and its place. (A full disk is no
// such place: the save fails and the old file stays whole, the contract's
// case.)
TEST_F(RecordFilesTest, AFileANewOneCouldNotStandInForIsWrittenInPlace) {
  struct Case {
    const char* name;
    bool saver_owns_it;   // otherwise root's, saved by "nobody"
    mode_t file_mode;
    mode_t directory_mode;
    const char* second_name;
    bool access_list = false;               // one entry more than the permission bits
    const char* user_attribute = nullptr;   // an extended attribute of the user's
    int inode_flags = 0;                    // as chattr sets them
  };
  constexpr Case kCases[] = {
      {"a directory the user may not write", true, 0644, 0555, nullptr},
      {"another user's file open to all", false, 0666, 0777, nullptr},
      {"another user's file in a sticky directory", false, 0666, 01777, nullptr},
      {"a file with a second name", true, 0644, 0777, "OTHER.CFG"},
      {"a file with an access list", true, 0644, 0777, nullptr, true},
      {"a file with an extended attribute of the user's", true, 0644, 0777, nullptr, false,
       "user.origin"},
      {"a file marked not to be dumped", true, 0644, 0777, nullptr, false, nullptr, kNoDumpFlag},
      {"a file marked for synchronous updates", true, 0644, 0777, nullptr, false, nullptr,
       kSyncFlag},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!c.saver_owns_it && !root) {
      std::cout << "[  SKIPPED ] " << c.name << ": only root can make another user's file\n";
      continue;
    }
    chmod(dir_.path().c_str(), 0777);
    for (const std::string& name : dir_.Entries()) std::filesystem::remove(name);
    WriteFileBytes(kName, Bytes(200, 0x33));
    chmod(kName, c.file_mode);
    if (c.saver_owns_it && root) {
      ASSERT_EQ(chown(kName, kNobody, kNobody), 0);
    }
    if (c.second_name != nullptr) {
      ASSERT_EQ(link(kName, c.second_name), 0);
    }
    if (c.access_list && !GiveAccessList(kName)) {
      std::cout << "[  SKIPPED ] " << c.name << ": the file system keeps no access lists\n";
      continue;
    }
    if (c.user_attribute != nullptr && setxattr(kName, c.user_attribute, "here", 4, 0) != 0) {
      std::cout << "[  SKIPPED ] " << c.name << ": the file system keeps no such attributes\n";
      continue;
    }
    if (c.inode_flags != 0 && !AddInodeFlags(kName, c.inode_flags)) {
      std::cout << "[  SKIPPED ] " << c.name << ": the file system keeps no such flags\n";
      continue;
    }
    struct stat before {};
    ASSERT_EQ(stat(kName, &before), 0);
    chmod(dir_.path().c_str(), c.directory_mode);
    {
      UnprivilegedScope scope;
      SKIP_UNLESS_UNPRIVILEGED(scope);
      EXPECT_EQ(Save(SettingsRecord(1, 14)), 0);
    }

    EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
    struct stat after {};
    ASSERT_EQ(stat(kName, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by another file";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.access_list) {
      EXPECT_GT(getxattr(kName, "system.posix_acl_access", nullptr, 0), 0) << "access list lost";
    }
    if (c.user_attribute != nullptr) {
      char value[8] = {};
      EXPECT_EQ(getxattr(kName, c.user_attribute, value, sizeof value), 4) << "attribute lost";
      EXPECT_EQ(std::string(value), "here");
    }
    if (c.inode_flags != 0) {
      EXPECT_EQ(InodeFlags(kName) & c.inode_flags, c.inode_flags) << "flags lost";
    }
    std::vector<std::string> names{kName};
    if (c.second_name != nullptr) {
      EXPECT_EQ(ReadFileBytes(c.second_name), SettingsRecord(1, 14));
      names.push_back(c.second_name);
    }
    EXPECT_EQ(dir_.Entries(), names);
  }
}

// Makes something other than a regular file under `name`: the table below
// names which.
using Maker = void (*)(const char* name);

void MakeDirectory(const char* name) {
  ASSERT_TRUE(std::filesystem::create_directory(name));
}
void MakeFifo(const char* name) {
  ASSERT_EQ(mkfifo(name, 0666), 0);
}
void MakeSocket(const char* name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}
// A private copy of /dev/zero; only where the system lets us make one.
bool MakeZeroDevice(const char* name) {
  return mknod(name, S_IFCHR | 0666, makedev(1, 5)) == 0;
}

// What a name stands for, to tell that it was left alone.
struct Identity {
  dev_t device;
  ino_t inode;
  mode_t mode;
  friend bool operator==(const Identity&, const Identity&) = default;
};
Identity IdentityOf(const char* name) {
  struct stat info {};
  EXPECT_EQ(lstat(name, &info), 0) << name;
  return {info.st_dev, info.st_ino, info.st_mode};
}

class NonRegularRecordFilesTest : public RecordFilesTest {
 protected:
  // Opening a FIFO can wait for ever: a test that hangs ends by the alarm.
  void SetUp() override {
    RecordFilesTest::SetUp();
    alarm(10);
  }
  void TearDown() override {
    alarm(0);
    RecordFilesTest::TearDown();
  }

  // "IO23.CFG" is the thing itself, or a link to it named "thing".
  static const char* Place(bool through_link) {
    if (!through_link) return kName;
    std::filesystem::create_symlink("thing", kName);
    return "thing";
  }

  // A save fails with `error` and leaves the thing and the directory as
  // they were.
  void ExpectSaveRefused(const char* thing, int error) {
    const Identity before = IdentityOf(thing);
    const std::vector<std::string> entries = dir_.Entries();
    EXPECT_EQ(Save(SettingsRecord(1, 14)), error);
    EXPECT_EQ(IdentityOf(thing), before);
    EXPECT_EQ(dir_.Entries(), entries);
  }

  // The name is no record file, and asking does not touch the thing.
  void ExpectNoRecordFile(const char* thing) {
    const Identity before = IdentityOf(thing);
    EXPECT_FALSE(Exists(kName));
    EXPECT_EQ(IdentityOf(thing), before);
  }

  void RemoveAll() {
    for (const std::string& name : dir_.Entries()) std::filesystem::remove_all(name);
  }
};

TEST_F(NonRegularRecordFilesTest, ADirectoryFifoOrSocketIsNeitherReadNorWrittenNorReplaced) {
  struct Case {
    const char* name;
    Maker make;
    int error;
  };
  constexpr Case kCases[] = {
      {"a directory", MakeDirectory, EISDIR},
      {"a FIFO", MakeFifo, ENXIO},
      {"a socket", MakeSocket, ENXIO},
  };
  for (const Case& c : kCases) {
    for (bool through_link : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (through_link ? " behind a link" : ""));
      RemoveAll();
      const char* thing = Place(through_link);
      ASSERT_NO_FATAL_FAILURE(c.make(thing));
      ExpectNoRecordFile(thing);
      ExpectSaveRefused(thing, c.error);
    }
  }
}

TEST_F(NonRegularRecordFilesTest, ADeviceIsNeitherReadNorWrittenNorReplaced) {
  for (bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "behind a link" : "the device itself");
    RemoveAll();
    const char* thing = Place(through_link);
    if (!MakeZeroDevice(thing)) GTEST_SKIP() << "mknod not permitted; the FIFO and socket stand in";
    ExpectNoRecordFile(thing);
    ExpectSaveRefused(thing, ENXIO);
  }
}

// The system's own devices are only asked about, never saved to: a save
// test that went wrong would replace them.
TEST_F(NonRegularRecordFilesTest, ALinkToASystemDeviceIsNoRecordFile) {
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(device);
    RemoveAll();
    std::filesystem::create_symlink(device, kName);
    ExpectNoRecordFile(device);
  }
}

// A process number that no process has: a child's, once it has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string TemporaryName(pid_t pid, int n) {
  return ".IO23.CFG." + std::to_string(pid) + "." + std::to_string(n);
}

// Holds the lock on a file as a save in progress does, from another open
// of it (a lock of its own, as another process's would be).
class HeldLock {
 public:
  explicit HeldLock(const std::string& name) : fd_(open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << name;
  }
  ~HeldLock() { close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// Temporary files of saves that were killed part-way go at the next save,
// beside the file and beside a link's target; a look at the file leaves
// them. A save in progress holds the lock on its file, and that alone keeps
// it: the process number in the name says nothing, as a process of another
// pid namespace (a container's first process is 1 there) may have ours, or
// one that has ended here. Other names stay, and so does another user's file.
TEST_F(RecordFilesTest, LeftoversOfEndedSavesBesideALinksTargetAreRemovedAtTheNextSave) {
  struct Case {
    const char* name;
    bool removes;
    void (*run)();
  };
  constexpr Case kCases[] = {
      {"a look", false, [] { EXPECT_TRUE(Exists(kName)); }},
      {"a read", false, [] { EXPECT_EQ(Read().error, 0); }},
      {"a save", true, [] { EXPECT_EQ(Save(SettingsRecord(1, 14)), 0); }},
  };
  const pid_t ended = EndedProcess();
  const std::vector<std::string> removed = {
      TemporaryName(ended, 0), TemporaryName(ended, 7), TemporaryName(getpid(), 0),
      TemporaryName(getppid(), 0),   // a running process's number, but no save holds it
  };
  const std::vector<std::string> locked = {TemporaryName(getpid(), 1), TemporaryName(ended, 1)};
  const std::vector<std::string> kept = {
      ".IO23.CFG." + std::to_string(ended),
      ".IO23.CFG.x." + std::to_string(ended),
      ".IO23.CFG." + std::to_string(ended) + ".1a",
      "IO23.CFG." + std::to_string(ended) + ".0",
  };
  const bool root = geteuid() == 0;
  const std::string others = TemporaryName(ended, 2);   // another user's, as root
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : dir_.Entries()) std::filesystem::remove_all(name);
    std::filesystem::create_directory("elsewhere");
    WriteFileBytes("elsewhere/colors.cfg", SettingsRecord(0, 7));
    std::filesystem::create_symlink("elsewhere/colors.cfg", kName);
    for (const std::string& name : removed) {
      WriteFileBytes(name, {});
      WriteFileBytes("elsewhere/" + name, {});
    }
    for (const std::string& name : kept) WriteFileBytes(name, {});
    std::vector<std::string> expected = kept;
    if (!c.removes) expected.insert(expected.end(), removed.begin(), removed.end());
    std::vector<std::unique_ptr<HeldLock>> locks;
    for (const std::string& name : locked) {
      WriteFileBytes(name, {});
      WriteFileBytes("elsewhere/" + name, {});
      locks.push_back(std::make_unique<HeldLock>(name));
      locks.push_back(std::make_unique<HeldLock>("elsewhere/" + name));
      expected.push_back(name);
    }
    if (root) {
      WriteFileBytes(others, {});
      ASSERT_EQ(chown(others.c_str(), kNobody, kNobody), 0);
      expected.push_back(others);
    }
    // A directory of such a name is not a file a save made.
    std::filesystem::create_directory(TemporaryName(ended, 8));
    c.run();

    expected.push_back(TemporaryName(ended, 8));
    expected.push_back(kName);
    expected.push_back("elsewhere");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.Entries(), expected);
    std::vector<std::string> elsewhere = locked;
    if (!c.removes) elsewhere.insert(elsewhere.end(), removed.begin(), removed.end());
    elsewhere.push_back("colors.cfg");
    std::sort(elsewhere.begin(), elsewhere.end());
    EXPECT_EQ(ScratchDirectory::EntriesOf("elsewhere"), elsewhere);
  }
}

// Two relative links of 3,500 characters each, which the kernel follows one
// at a time: put together they would be a path longer than the system
// allows. The record is read and saved through them all the same.
// While a save writes its temporary file, the file is locked against
// another open of it (as another process's clean-up opens it), so that
// clean-up leaves a save in progress alone.
int lock_while_writing = -1;   // what a second open's lock gave during the write
ssize_t WriteAndTryTheLock(int fd, const void* data, size_t size) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (other >= 0) {
    lock_while_writing = flock(other, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    close(other);
  }
  return write(fd, data, size);
}

TEST_F(RecordFilesTest, ASaveHoldsItsTemporaryFileLockedWhileItWrites) {
  ASSERT_EQ(Save(Bytes(kRecordBytes, 1)), 0);   // a file there: the save goes through a new one
  lock_while_writing = -1;
  SetRecordWriter(WriteAndTryTheLock);
  EXPECT_EQ(Save(Bytes(kRecordBytes, 2)), 0);
  EXPECT_EQ(lock_while_writing, EWOULDBLOCK) << "the temporary file was not locked while written";
  EXPECT_EQ(Read().bytes, Bytes(kRecordBytes, 2));
}

TEST_F(RecordFilesTest, SavesThroughLinksLongerTogetherThanAPath) {
  std::filesystem::create_directory("d");
  std::string walk;   // into "d" and out again: 3,500 characters that lead back here
  for (int i = 0; i < 700; ++i) walk += "d/../";
  WriteFileBytes("colors.cfg", SettingsRecord(0, 7));
  ASSERT_EQ(symlink((walk + "colors.cfg").c_str(), "second"), 0);
  ASSERT_EQ(symlink((walk + "second").c_str(), kName), 0);
  ASSERT_EQ(ReadFileBytes(kName), SettingsRecord(0, 7)) << "the kernel does not follow them";

  EXPECT_TRUE(Exists(kName));
  EXPECT_EQ(Read().error, 0);
  EXPECT_EQ(Save(SettingsRecord(1, 14)), 0);
  EXPECT_EQ(ReadFileBytes("colors.cfg"), SettingsRecord(1, 14));
  EXPECT_TRUE(std::filesystem::is_symlink(kName));
  EXPECT_TRUE(std::filesystem::is_symlink("second"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{kName, "colors.cfg", "d", "second"}));
}

// A file mounted over the record file's name, as a container's single-file
// volume is: the system refuses a rename over it (EBUSY), so the save
// writes the mounted file in place. The mount is made by a child in a mount
// namespace of its own, so it never outlives the test; without the right to
// mount (root's) the test is skipped.
TEST_F(RecordFilesTest, AFileMountedOverTheNameIsWrittenInPlace) {
  WriteFileBytes("volume.cfg", SettingsRecord(4, 12));
  WriteFileBytes(kName, SettingsRecord(0, 7));
  constexpr int kCannotMount = 200;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("volume.cfg", kName, nullptr, MS_BIND, nullptr) != 0) {
      _exit(kCannotMount);
    }
    _exit(RecordStoreWrite(PosixRecordFiles(), kName, SettingsRecord(1, 14)));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotMount) {
    GTEST_SKIP() << "cannot make a mount namespace and a bind mount here (root's right)";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed with this error number";
  EXPECT_EQ(ReadFileBytes("volume.cfg"), SettingsRecord(1, 14));
  EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(0, 7)) << "the file under the mount changed";
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{kName, "volume.cfg"}));
}

// The contract's cases on this store, each in a scratch directory of its own.
ssize_t WriteHalf(int fd, const void* data, size_t size) {
  return write(fd, data, size / 2);
}
ssize_t DiskFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

class PosixStore : public record_contract::StoreUnderTest {
 public:
  ~PosixStore() override { SetRecordWriter(nullptr); }

  RecordFilePrimitives& Store() override { return PosixRecordFiles(); }
  record_contract::StoreErrors Errors() const override {
    return {ENOENT, EISDIR, ENXIO, EACCES, ENOSPC};
  }

  void Put(const std::string& name, const Bytes& bytes) override { WriteFileBytes(name, bytes); }
  std::optional<Bytes> Contents(const std::string& name) override {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) {
      return std::nullopt;
    }
    return ReadFileBytes(name);
  }
  std::vector<std::string> Names() override { return dir_.Entries(); }

  bool PutDirectory(const std::string& name) override {
    return std::filesystem::create_directory(name);
  }
  // A FIFO: opened, it could wait for ever.
  std::string DeviceName() override {
    return mkfifo(record_contract::kName, 0666) == 0 ? record_contract::kName : "";
  }
  // Root ignores permission bits: the rest of the case runs as "nobody".
  bool MakeReadOnly(const std::string& name) override {
    if (chmod(name.c_str(), 0444) != 0) return false;
    scope_ = std::make_unique<UnprivilegedScope>();
    return scope_->ok();
  }
  bool FillDisk(bool short_write) override {
    SetRecordWriter(short_write ? WriteHalf : DiskFull);
    return true;
  }

  uint64_t EndedProcess() override { return static_cast<uint64_t>(::EndedProcess()); }
  std::shared_ptr<void> HoldAsALiveSave(const std::string& name) override {
    return std::make_shared<HeldLock>(name);
  }

 private:
  ScratchDirectory dir_;
  std::unique_ptr<UnprivilegedScope> scope_;
};

// The directory's flush after the rename fails: the new record is in
// place, but a save not known to be kept is not reported as done. A file
// system that cannot flush a directory at all (EINVAL) has kept it.
TEST_F(RecordFilesTest, AFailedFlushOfTheDirectoryFailsTheSave) {
  struct Case {
    const char* what;
    bool old_file;
    int flush_error;
    int saved;
  };
  const Case kCases[] = {
      {"a first file, an input/output error", false, EIO, EIO},
      {"over an old file, an input/output error", true, EIO, EIO},
      {"over an old file, the disk full", true, ENOSPC, ENOSPC},
      {"a file system that does not flush directories", true, EINVAL, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kName);
    if (c.old_file) WriteFileBytes(kName, SettingsRecord(4, 12));
    FailRecordStep(RecordStep::kFlushDirectory, c.flush_error);
    EXPECT_EQ(Save(SettingsRecord(1, 14)), c.saved);
    FailRecordStep(RecordStep::kFlushDirectory, 0);
    EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kName}) << "a temporary file stayed";
  }
}

// The look at the temporary file just made fails: the file goes at once,
// not at the next save. With no old file the save fails; an old one is
// written in place.
TEST_F(RecordFilesTest, AFailedLookAtTheTemporaryFileLeavesNoFile) {
  FailRecordStep(RecordStep::kLookAtTemporary, EIO);
  EXPECT_EQ(Save(SettingsRecord(1, 14)), EIO);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{});

  WriteFileBytes(kName, SettingsRecord(4, 12));
  EXPECT_EQ(Save(SettingsRecord(1, 14)), 0);
  EXPECT_EQ(ReadFileBytes(kName), SettingsRecord(1, 14));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kName});
}

class PosixContract : public record_contract::RecordStoreContract {};
TEST_P(PosixContract, Holds) {
  PosixStore store;
  GetParam().run(store);
}
INSTANTIATE_TEST_SUITE_P(Cases, PosixContract, record_contract::ContractCases(),
                         record_contract::ContractCaseName);

}   // namespace
