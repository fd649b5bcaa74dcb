/*
 * Lets the console's record code work on the page's storage through a few synchronous calls into
 * the page's scripts. Reading goes from Find to Open, which copies the stored value into a
 * PageFile that then serves Read from memory. A save through a temporary goes MakeTemporary,
 * Write, Close, Replace: Close hands the bytes to the store's pending map under the temporary
 * name, and Replace moves them from there into the storage under the final name. Close must
 * therefore come before Replace.
 */
#include "browser/record_storage.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace quarnelbrook::detail {

namespace {

// clang-format off
EM_JS(int, PageStoredFileSize, (const char* name), {
  return Module.qbRecordFiles.storedFileSize(UTF8ToString(name));
});
// The subarray is a view of the program's own memory, not a copy, so what the script puts there
// lands directly in the caller's buffer.
EM_JS(int, PageReadStoredFile, (const char* name, uint8_t* into, int size), {
  return Module.qbRecordFiles.readStoredFile(UTF8ToString(name), HEAPU8.subarray(into, into + size));
});
EM_JS(int, PageStoreFile, (const char* name, const uint8_t* bytes, int size), {
  return Module.qbRecordFiles.storeFile(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + size))
      ? 1 : 0;
});
// clang-format on

// A stored file's name: the storage has no directories and no links.
struct PagePlace : RecordPlace {
  explicit PagePlace(std::string stored) : name(std::move(stored)) {}
  std::string name;
};

const PagePlace& PlaceOf(const RecordPlace& place) {
  // The cast is unchecked: a place given to this store must be one that its own Find made.
  return static_cast<const PagePlace&>(place);
}

// 0, or kShortWrite when the storage refuses the bytes.
int Store(const std::string& name, const std::vector<uint8_t>& bytes) {
  return PageStoreFile(name.c_str(), bytes.data(), static_cast<int>(bytes.size())) ? 0
                                                                                   : kShortWrite;
}

class PageStore;

// A file's bytes in memory: read from the storage when it is opened, and
// stored whole when it is flushed (written in place) or put in place (a
// temporary file).
class PageFile : public RecordFile {
 public:
  PageFile(PageStore& store, std::string name, std::vector<uint8_t> bytes, bool temporary)
      : store_(store), name_(std::move(name)), bytes_(std::move(bytes)), temporary_(temporary) {}

  RecordTransfer Read(std::span<uint8_t> into) override {
    // With 128 bytes, offset 100 and room for 64, n is min(64, 28) = 28; the next call gives 0,
    // which is the end of the file.
    const size_t n = offset_ < bytes_.size() ? std::min(into.size(), bytes_.size() - offset_) : 0;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_), n, into.begin());
    offset_ += n;
    return {n, 0};
  }
  RecordTransfer Write(std::span<const uint8_t> from) override {
    // Only a write past the end grows the file: 20 bytes at offset 100 of 128 leave the size
    // alone, 28 bytes at offset 110 make it 138.
    if (bytes_.size() < offset_ + from.size()) bytes_.resize(offset_ + from.size());
    std::copy(from.begin(), from.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ += from.size();
    written_ = true;
    return {from.size(), 0};
  }
  int Truncate(size_t size) override {
    bytes_.resize(size);
    written_ = true;
    return 0;
  }
  int Sync() override {
    // A temporary reaches the storage only through Replace, and unchanged bytes need no second
    // store.
    if (temporary_ || !written_) return 0;
    written_ = false;
    return Store(name_, bytes_);
  }
  int Close() override;

 private:
  PageStore& store_;
  std::string name_;
  std::vector<uint8_t> bytes_;
  bool temporary_;
  bool written_ = false;
  bool closed_ = false;
  size_t offset_ = 0;
};

class PageStore : public RecordFilePrimitives {
 public:
  RecordLookup Find(std::string_view name) override {
    RecordLookup found;
    found.place = std::make_unique<PagePlace>(std::string(name));
    // Only a negative size means missing; an empty file has size 0 and counts as present.
    if (PageStoredFileSize(std::string(name).c_str()) < 0) {
      found.entry = RecordEntry::kMissing;
      found.error = ENOENT;
    } else {
      found.entry = RecordEntry::kRegular;
    }
    return found;
  }

  std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess, int& error) override {
    const std::string& name = PlaceOf(place).name;
    const int size = PageStoredFileSize(name.c_str());
    if (size < 0) {
      error = ENOENT;
      return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int got = PageReadStoredFile(name.c_str(), bytes.data(), size);
    // A negative count is taken as 0, since the cast to size_t would turn it into an enormous
    // length.
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return std::make_unique<PageFile>(*this, name, std::move(bytes), false);
  }

  // A stored value has no owner, no other names and no rights.
  bool ReplacingKeepsIdentity(const RecordPlace&, RecordFile&) override { return true; }
  uint64_t ProcessNumber() override { return 1; }

  MadeTemporary MakeTemporary(const RecordPlace&, const std::string& name, bool) override {
    // Bytes left under this name by an earlier save are dropped, so a Replace without a new Close
    // fails with ENOENT instead of storing them.
    pending_.erase(name);
    return {std::make_unique<PageFile>(*this, name, std::vector<uint8_t>(), true), false, 0};
  }

  Replaced Replace(const RecordPlace& place, const std::string& name, bool) override {
    const auto found = pending_.find(name);
    if (found == pending_.end()) return {Replacing::kFailed, ENOENT};
    const std::vector<uint8_t> bytes = std::move(found->second);
    // The entry goes before the outcome is known, so after a refused store a retry has to begin
    // with a new temporary.
    pending_.erase(found);
    if (const int error = Store(PlaceOf(place).name, bytes)) return {Replacing::kFailed, error};
    return {Replacing::kDone, 0};
  }

  void Remove(const RecordPlace&, const std::string& name) override { pending_.erase(name); }

  // Nothing of a save is ever in the storage but the file itself.
  std::vector<std::string> NamesBeside(const RecordPlace&, std::string_view) override { return {}; }
  void RemoveUnlessHeld(const RecordPlace&, const std::string&, uint64_t) override {}

  void Keep(const std::string& name, std::vector<uint8_t> bytes) {
    pending_[name] = std::move(bytes);
  }

 private:
  std::map<std::string, std::vector<uint8_t>> pending_;   // temporary files, written and closed
};

// Defined down here because Keep needs the complete PageStore. The closed_ flag stops a second
// Close from putting back an entry that Replace or Remove has already taken out.
int PageFile::Close() {
  if (temporary_ && !closed_) store_.Keep(name_, bytes_);
  closed_ = true;
  return 0;
}

}   // namespace

RecordFilePrimitives& PageRecordFiles() {
  static PageStore store;
  return store;
}

}   // namespace quarnelbrook::detail
