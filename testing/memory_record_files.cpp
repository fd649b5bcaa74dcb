/*
 * Keeps record files as entries of one ordered map, keyed by their full names. Find turns a name
 * into a place, and the other calls work on that place or on names in the same directory. A save
 * makes a temporary entry, writes it through the returned File and then moves it over the target
 * with Replace, or drops it with Remove. A File holds its entry's name and looks it up at each
 * access, so it follows the name and not the bytes when entries move.
 */
#include "testing/memory_record_files.h"

#include <algorithm>
#include <cerrno>

namespace quarnelbrook::detail {

namespace {

// A name's entry key; beside it, the names of its directory part.
struct MemoryPlace : RecordPlace {
  explicit MemoryPlace(std::string name) : key(std::move(name)) {}
  // Keeps everything up to the last slash: beside "a/b/rec", "tmp" becomes "a/b/tmp"; beside
  // "rec", which has no slash, it stays "tmp".
  std::string Beside(std::string_view name) const {
    const size_t slash = key.rfind('/');
    return (slash == std::string::npos ? std::string() : key.substr(0, slash + 1)) +
           std::string(name);
  }
  std::string key;
};

// The cast is unchecked, so a place passed to this store must be one that its own Find made.
const MemoryPlace& PlaceOf(const RecordPlace& place) {
  return static_cast<const MemoryPlace&>(place);
}

}   // namespace

// An entry open for reading or writing, by its name, at an offset.
class MemoryRecordFiles::File : public RecordFile {
 public:
  File(MemoryRecordFiles& store, std::string key, bool temporary)
      : store_(store), key_(std::move(key)), temporary_(temporary) {}
  // Closing a temporary file ends its hold. The entry may be gone from this name by now, moved by
  // Replace or erased, so a failed lookup is normal here. The store has to outlive the file.
  ~File() override {
    const auto found = store_.entries_.find(key_);
    if (temporary_ && found != store_.entries_.end()) found->second.held = false;
  }

  RecordTransfer Read(std::span<uint8_t> into) override {
    if (store_.read_error_ != 0) return {0, store_.read_error_};
    const std::vector<uint8_t>& bytes = store_.entries_.at(key_).bytes;
    // With 10 bytes, the offset at 8 and room for 4, this gives 2; the next read gives 0 with no
    // error, which is the end of the file.
    const size_t n = offset_ < bytes.size() ? std::min(into.size(), bytes.size() - offset_) : 0;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset_), n, into.begin());
    offset_ += n;
    return {n, 0};
  }
  RecordTransfer Write(std::span<const uint8_t> from) override {
    if (store_.write_error_ != 0) return {0, store_.write_error_};
    std::vector<uint8_t>& bytes = store_.entries_.at(key_).bytes;
    // The limit holds for each call, not for the whole file: with a limit of 4, 10 bytes go in as
    // 4, 4 and 2. A short write reports no error, so the caller has to look at the count.
    const size_t n = std::min(from.size(), store_.write_limit_);
    // Grows the file but never shortens it: bytes past the written range stay until Truncate.
    if (bytes.size() < offset_ + n) bytes.resize(offset_ + n);
    std::copy_n(from.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ += n;
    return {n, 0};
  }
  int Truncate(size_t size) override {
    // Leaves the offset where it was; a size above the present one adds zero bytes.
    store_.entries_.at(key_).bytes.resize(size);
    return 0;
  }
  int Sync() override { return 0; }
  int Close() override { return 0; }

 private:
  MemoryRecordFiles& store_;
  std::string key_;
  bool temporary_;
  size_t offset_ = 0;
};

void MemoryRecordFiles::Put(std::string_view name, std::vector<uint8_t> bytes) {
  // Assigns a whole new entry, so an earlier one of this name also loses its read-only and held
  // marks.
  entries_[std::string(name)] = Entry{Entry::Kind::kFile, std::move(bytes)};
}

void MemoryRecordFiles::PutDirectory(std::string_view name) {
  entries_[std::string(name)] = Entry{Entry::Kind::kDirectory, {}};
}

void MemoryRecordFiles::PutDevice(std::string_view name) {
  entries_[std::string(name)] = Entry{Entry::Kind::kDevice, {}};
}

void MemoryRecordFiles::SetReadOnly(std::string_view name) {
  const auto found = entries_.find(name);
  if (found != entries_.end()) found->second.read_only = true;
}

void MemoryRecordFiles::Hold(std::string_view name, bool held) {
  const auto found = entries_.find(name);
  if (found != entries_.end()) found->second.held = held;
}

void MemoryRecordFiles::Erase(std::string_view name) {
  const auto found = entries_.find(name);
  if (found != entries_.end()) entries_.erase(found);
}

// The pointer leads into the entry itself: later writes show through it, and it must not be used
// once the entry is erased.
const std::vector<uint8_t>* MemoryRecordFiles::Bytes(std::string_view name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end() || found->second.kind != Entry::Kind::kFile) return nullptr;
  return &found->second.bytes;
}

std::vector<std::string> MemoryRecordFiles::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

RecordLookup MemoryRecordFiles::Find(std::string_view name) {
  RecordLookup found;
  if (name.empty()) {
    found.error = ENOENT;
    return found;
  }
  // A missing name gets a place as well, since MakeTemporary and Replace need one to create a file
  // that does not exist yet.
  found.place = std::make_unique<MemoryPlace>(std::string(name));
  const auto entry = entries_.find(name);
  if (entry == entries_.end()) {
    found.entry = RecordEntry::kMissing;
    found.error = ENOENT;
  } else if (entry->second.kind != Entry::Kind::kFile) {
    found.entry = RecordEntry::kNotRegular;
    found.error = entry->second.kind == Entry::Kind::kDirectory ? EISDIR : ENXIO;
  } else {
    found.entry = RecordEntry::kRegular;
  }
  return found;
}

std::unique_ptr<RecordFile> MemoryRecordFiles::Open(const RecordPlace& place, RecordAccess access,
                                                    int& error) {
  const std::string& key = PlaceOf(place).key;
  const auto entry = entries_.find(key);
  // The first match decides, and error is set on success too, to 0. A read-only file fails only
  // when the access is more than reading.
  error = entry == entries_.end()                                    ? ENOENT
          : entry->second.kind == Entry::Kind::kDirectory            ? EISDIR
          : entry->second.kind == Entry::Kind::kDevice               ? ENXIO
          : entry->second.read_only && access != RecordAccess::kRead ? EACCES
                                                                     : 0;
  if (error != 0) return nullptr;
  return std::make_unique<File>(*this, key, false);
}

MadeTemporary MemoryRecordFiles::MakeTemporary(const RecordPlace& place, const std::string& name,
                                               bool) {
  const std::string key = PlaceOf(place).Beside(name);
  if (entries_.contains(key)) return {nullptr, true, EEXIST};
  // The lookup inserts the entry with its defaults, an empty writable file. The hold keeps
  // RemoveUnlessHeld away from it while it is being written.
  Entry& made = entries_[key];
  made.held = true;
  return {std::make_unique<File>(*this, key, true), false, 0};
}

Replaced MemoryRecordFiles::Replace(const RecordPlace& place, const std::string& name, bool) {
  const std::string& target = PlaceOf(place).key;
  const auto now = entries_.find(target);
  // Checked before anything moves, so a refused target leaves the temporary entry in place.
  if (now != entries_.end() && now->second.kind != Entry::Kind::kFile) {
    return {Replacing::kFailed, now->second.kind == Entry::Kind::kDirectory ? EISDIR : ENXIO};
  }
  const auto temporary = entries_.find(PlaceOf(place).Beside(name));
  if (temporary == entries_.end()) return {Replacing::kFailed, ENOENT};
  Entry moved = std::move(temporary->second);
  entries_.erase(temporary);
  // The open File still looks under the old name and can no longer end the hold, so it ends here.
  moved.held = false;
  // The whole entry is replaced, marks included: a read-only target takes over the temporary
  // file's setting.
  entries_[target] = std::move(moved);
  return {Replacing::kDone, 0};
}

void MemoryRecordFiles::Remove(const RecordPlace& place, const std::string& name) {
  Erase(PlaceOf(place).Beside(name));
}

std::vector<std::string> MemoryRecordFiles::NamesBeside(const RecordPlace& place,
                                                        std::string_view prefix) {
  const std::string start = PlaceOf(place).Beside(prefix);
  // The length of the directory part. For place "a/rec" and prefix "rec.", start is "a/rec." and
  // this is 6 - 4 = 2, so "a/rec.1" is returned as "rec.1", while "a/rec.d/x" has a further slash
  // and is passed over.
  const size_t directory = start.size() - prefix.size();
  std::vector<std::string> names;
  for (const auto& [key, entry] : entries_) {
    if (key.starts_with(start) && key.find('/', directory) == std::string::npos) {
      names.push_back(key.substr(directory));
    }
  }
  return names;
}

// The process number is not used: the entry's held mark alone tells whether a save still needs the
// file. Directories and devices stay.
void MemoryRecordFiles::RemoveUnlessHeld(const RecordPlace& place, const std::string& name,
                                         uint64_t) {
  const auto found = entries_.find(PlaceOf(place).Beside(name));
  if (found != entries_.end() && found->second.kind == Entry::Kind::kFile && !found->second.held) {
    entries_.erase(found);
  }
}

}   // namespace quarnelbrook::detail
