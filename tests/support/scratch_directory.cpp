/*
 * Gives a test a throwaway working directory and lets root act as an ordinary user for part of it.
 * Both classes change process-wide state, the working directory or the effective ids, and put it
 * back in their destructors. An UnprivilegedScope should therefore end before the ScratchDirectory
 * around it, so that the clean-up runs with root's rights again. The byte helpers resolve plain
 * names against that working directory.
 */
#include "tests/support/scratch_directory.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  // mkdtemp overwrites the six X in place, so the pattern has to be a modifiable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "uidemo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp makes the directory with mode 0700, which would shut out "nobody"; chmod, unlike a
  // creation mode, is not cut by the umask.
  chmod(path_.c_str(), 0777);
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // Tests take write permission away; give it back so the tree can go.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // is_directory follows links, so without the second test a link would change the mode of a
    // directory outside the tree. The iterator descends after this body, when the directory is
    // already readable again.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      chmod(entry.path().c_str(), 0777);
    }
  }
  // The iterator yields what lies below path_, not path_ itself.
  chmod(path_.c_str(), 0777);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

UnprivilegedScope::UnprivilegedScope() {
  if (geteuid() != 0) return;
  // The group goes first: once the user id is dropped, the process may no longer change its group.
  if (setegid(kNobody) != 0 || seteuid(kNobody) != 0) {
    setegid(0);
    ok_ = false;
    return;
  }
  dropped_ = true;
}

UnprivilegedScope::~UnprivilegedScope() {
  if (!dropped_) return;
  // The reverse order, for the same reason. Going on as the wrong user would falsify later tests,
  // so failure ends the process.
  if (seteuid(0) != 0 || setegid(0) != 0) std::terminate();
}

std::vector<uint8_t> ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> SettingsRecord(int16_t background, int16_t foreground, int16_t reserved) {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](int16_t word) {
    // Low byte first: -2 is 0xFFFE and becomes FE FF.
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(word) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8));
  };
  put(background);
  put(foreground);
  // Words 2 to 63 complete the 64 words, 128 bytes in all.
  for (int i = 2; i < 64; ++i) put(reserved);
  return bytes;
}

// The structs have no padding, so the value is 4 + 5 * 8 = 44 bytes. The kernel wants the entries
// in ascending order of tag, and a mask once a named user is listed.
bool GiveAccessList(const char* name) {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  struct AccessList {
    uint32_t version;
    Entry entries[5];
  };
  constexpr uint32_t kNoId = ~0u;
  const AccessList list = {2,
                           {{0x01, 6, kNoId},     // the owner
                            {0x02, 6, kNobody},   // "nobody"
                            {0x04, 4, kNoId},     // the group
                            {0x10, 6, kNoId},     // the mask
                            {0x20, 4, kNoId}}};   // the others
  // The form the kernel keeps it in: a version, then (tag, permissions, id).
  return setxattr(name, "system.posix_acl_access", &list, sizeof list, 0) == 0;
}
