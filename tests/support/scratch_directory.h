// Helpers for tests that touch files: a fresh working directory per test,
// and a way to give up root for a while so that permission bits count.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Makes a fresh directory under the system's temporary directory, open to
// every user, and makes it the working directory; the destructor goes back
// and removes it with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Names in the directory, sorted.
  std::vector<std::string> Entries() const { return EntriesOf(path_); }
  static std::vector<std::string> EntriesOf(const std::string& directory);

 private:
  std::string path_;
  std::string previous_;
};

// The user "nobody", whom root becomes in an UnprivilegedScope.
inline constexpr uid_t kNobody = 65534;

// Root ignores permission bits, so a test that needs them to bite runs its
// part as the unprivileged user "nobody" and comes back when this ends. For
// an ordinary user it does nothing.
class UnprivilegedScope {
 public:
  UnprivilegedScope();
  ~UnprivilegedScope();
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

  // False when the process is root and could not give it up.
  bool ok() const { return ok_; }

 private:
  bool dropped_ = false;
  bool ok_ = true;
};

// The whole content of a file, or the empty vector when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes);
// A settings record: the two colours, then `reserved` in every other word.
std::vector<uint8_t> SettingsRecord(int16_t background, int16_t foreground, int16_t reserved = 0);

// Gives the file an access list that grants the user "nobody" read and
// write; false where the file system keeps no access lists.
bool GiveAccessList(const char* name);
