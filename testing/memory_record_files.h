// The virtual backend's record files, in memory: named entries (files, and
// for the stores' tests directories and devices too) under the console's
// one record policy, as every platform's store is. Error numbers are the
// POSIX ones: ENOENT, EISDIR for a directory, ENXIO for a device, EACCES
// for a read-only file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_store.h"

namespace quarnelbrook::detail {

class MemoryRecordFiles : public RecordFilePrimitives {
 public:
  // What a test puts in the store. Put makes a writable file.
  void Put(std::string_view name, std::vector<uint8_t> bytes);
  void PutDirectory(std::string_view name);
  void PutDevice(std::string_view name);
  void SetReadOnly(std::string_view name);
  // Held as a live save holds its temporary file: clean-up leaves it.
  void Hold(std::string_view name, bool held);
  void Erase(std::string_view name);

  // The bytes of a file; nullptr for none.
  const std::vector<uint8_t>* Bytes(std::string_view name) const;
  std::vector<std::string> Names() const;   // every entry's, sorted

  // From now on every read, or every write, fails with `error` (0: they
  // succeed again).
  void FailReads(int error) { read_error_ = error; }
  void FailWrites(int error) { write_error_ = error; }
  // Every write takes at most `bytes`, as a disk that is filling up does.
  void LimitWrites(size_t bytes) { write_limit_ = bytes; }

  RecordLookup Find(std::string_view name) override;
  std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess access,
                                   int& error) override;
  bool ReplacingKeepsIdentity(const RecordPlace&, RecordFile&) override { return true; }
  uint64_t ProcessNumber() override { return 1; }
  MadeTemporary MakeTemporary(const RecordPlace& place, const std::string& name,
                              bool like_target) override;
  Replaced Replace(const RecordPlace& place, const std::string& name, bool target_exists) override;
  void Remove(const RecordPlace& place, const std::string& name) override;
  std::vector<std::string> NamesBeside(const RecordPlace& place, std::string_view prefix) override;
  void RemoveUnlessHeld(const RecordPlace& place, const std::string& name,
                        uint64_t process) override;

 private:
  class File;
  struct Entry {
    enum class Kind { kFile, kDirectory, kDevice };
    Kind kind = Kind::kFile;
    std::vector<uint8_t> bytes;
    bool read_only = false;
    bool held = false;
  };

  std::map<std::string, Entry, std::less<>> entries_;
  int read_error_ = 0;
  int write_error_ = 0;
  size_t write_limit_ = SIZE_MAX;
};

}   // namespace quarnelbrook::detail
