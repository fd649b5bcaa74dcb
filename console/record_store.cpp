#include "console/record_store.h"

#include <charconv>
#include <utility>

#include "console/console.h"

namespace quarnelbrook::detail {

namespace {

// Names that other saves or their leftovers hold are passed over; this
// many are tried before a save gives up.
constexpr unsigned kMaxTemporaryNames = 10000;

std::string TemporaryPrefix(std::string_view base_name) {
  return '.' + std::string(base_name) + '.';
}

// Whether `name` is a temporary file's, "<prefix><process>.<n>", and if so
// the process number in it. The number only keeps the names of saves
// apart: whether a save still runs is the store's to tell.
bool IsTemporaryFileName(std::string_view name, std::string_view prefix, uint64_t& process) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  // from_chars would take a sign too.
  if (name.empty() || name.front() < '0' || name.front() > '9') return false;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), process);
  if (error != std::errc() || process == 0) return false;
  const std::string_view rest = name.substr(static_cast<size_t>(end - name.data()));
  return rest.size() >= 2 && rest.front() == '.' &&
         rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

void RemoveLeftovers(RecordFilePrimitives& store, const RecordPlace& place,
                     const std::string& prefix) {
  for (const std::string& name : store.NamesBeside(place, prefix)) {
    uint64_t process = 0;
    if (IsTemporaryFileName(name, prefix, process)) store.RemoveUnlessHeld(place, name, process);
  }
}

// From the start of a save to its end, whatever way it ends.
class SaveInProgress {
 public:
  explicit SaveInProgress(RecordFilePrimitives& store) : store_(store) { store_.BeginSave(); }
  ~SaveInProgress() { store_.EndSave(); }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;

 private:
  RecordFilePrimitives& store_;
};

// One write of the whole record: 0, the error, or kShortWrite.
int WriteWhole(RecordFile& file, std::span<const uint8_t> record) {
  const RecordTransfer written = file.Write(record);
  if (written.error != 0) return written.error;
  return written.bytes < record.size() ? kShortWrite : 0;
}

enum class Way { kDone, kInPlace, kFailed };
struct Outcome {
  Way way;
  int error;
};

// Writes the record to a temporary file beside `place`, flushes it and puts
// it in the place's file. kInPlace where no temporary file could stand in
// for the old one, which is then as it was; the temporary file is gone
// again whenever this does not succeed.
Outcome ReplaceWhole(RecordFilePrimitives& store, const RecordPlace& place,
                     const std::string& base_name, bool exists, std::span<const uint8_t> record) {
  const uint64_t process = store.ProcessNumber();
  std::string temporary;
  std::unique_ptr<RecordFile> file;
  int error = 0;
  for (unsigned n = 0; n < kMaxTemporaryNames && !file; ++n) {
    temporary = TemporaryFileName(base_name, process, n);
    MadeTemporary made = store.MakeTemporary(place, temporary, exists);
    error = made.error;
    if (!made.taken && !made.file) return {Way::kInPlace, error};
    file = std::move(made.file);
  }
  if (!file) return {Way::kInPlace, error};

  // Closed first (a file open for writing may not be removable), then
  // removed while its hold lasts, so that no clean-up races it.
  auto give_up = [&](Way way, int failure) {
    file->Close();
    store.Remove(place, temporary);
    file.reset();
    return Outcome{way, failure};
  };
  // A failure here is the save's: the old file has not been touched, and
  // writing it in place would risk it.
  if (const int failure = WriteWhole(*file, record)) return give_up(Way::kFailed, failure);
  if (const int failure = file->Sync()) return give_up(Way::kFailed, failure);
  if (const int failure = file->Close()) return give_up(Way::kFailed, failure);
  const Replaced replaced = store.Replace(place, temporary, exists);
  // The record is there, but a save not known to be kept is not reported
  // as done.
  if (replaced.outcome == Replacing::kNotKept) {
    file.reset();
    return {Way::kFailed, replaced.error};
  }
  if (replaced.outcome != Replacing::kDone) {
    return give_up(replaced.outcome == Replacing::kNameFixed ? Way::kInPlace : Way::kFailed,
                   replaced.error);
  }
  file.reset();
  return {Way::kDone, 0};
}

// The record goes over the start of the file first and the file is cut
// behind it after, so that a write cut short still leaves a whole record
// to read.
int WriteInPlace(RecordFile& file, std::span<const uint8_t> record) {
  if (const int error = WriteWhole(file, record)) return error;
  if (const int error = file.Truncate(record.size())) return error;
  if (const int error = file.Sync()) return error;
  return file.Close();
}

}   // namespace

std::string_view RecordFilePrimitives::BaseName(std::string_view name) const {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string TemporaryFileName(std::string_view base_name, uint64_t process, unsigned n) {
  return TemporaryPrefix(base_name) + std::to_string(process) + '.' + std::to_string(n);
}

bool RecordStoreExists(RecordFilePrimitives& store, std::string_view name, int& error) {
  error = 0;
  const RecordLookup found = store.Find(name);
  if (found.entry != RecordEntry::kRegular) return false;
  int open_error = 0;
  const std::unique_ptr<RecordFile> file =
      store.Open(*found.place, RecordAccess::kReadWrite, open_error);
  if (!file) return false;
  error = file->Close();
  return true;
}

int RecordStoreRead(RecordFilePrimitives& store, std::string_view name, std::span<uint8_t> record) {
  const RecordLookup found = store.Find(name);
  if (found.entry != RecordEntry::kRegular) return found.error;
  int error = 0;
  const std::unique_ptr<RecordFile> file = store.Open(*found.place, RecordAccess::kRead, error);
  if (!file) return error;
  size_t got = 0;
  while (got < record.size()) {
    const RecordTransfer read = file->Read(record.subspan(got));
    if (read.error != 0) return read.error;
    if (read.bytes == 0) break;
    got += read.bytes;
  }
  if (got < record.size()) return kShortRead;
  return file->Close();
}

int RecordStoreWrite(RecordFilePrimitives& store, std::string_view name,
                     std::span<const uint8_t> record) {
  const RecordLookup found = store.Find(name);
  // Only a regular file is ever written or replaced; anything else is left
  // as it is, unopened.
  if (found.entry == RecordEntry::kUnreachable || found.entry == RecordEntry::kNotRegular) {
    return found.error;
  }
  // Killed saves left their files beside the file, or beside its name when
  // links lead elsewhere.
  const std::string base_name(store.BaseName(name));
  const std::string prefix = TemporaryPrefix(base_name);
  RemoveLeftovers(store, *found.place, prefix);
  if (found.own) RemoveLeftovers(store, *found.own, prefix);

  const SaveInProgress save(store);
  if (found.entry == RecordEntry::kMissing) {
    const Outcome made = ReplaceWhole(store, *found.place, base_name, false, record);
    return made.way == Way::kDone ? 0 : made.error;
  }
  // A file the user may not write keeps its record, replaced or not.
  int error = 0;
  std::unique_ptr<RecordFile> file = store.Open(*found.place, RecordAccess::kWrite, error);
  if (!file) return error;
  if (store.ReplacingKeepsIdentity(*found.place, *file)) {
    if (const int closing = file->Close()) return closing;
    file.reset();
    const Outcome replaced = ReplaceWhole(store, *found.place, base_name, true, record);
    if (replaced.way != Way::kInPlace) return replaced.way == Way::kDone ? 0 : replaced.error;
    file = store.Open(*found.place, RecordAccess::kWrite, error);
    if (!file) return error;
  }
  return WriteInPlace(*file, record);
}

}   // namespace quarnelbrook::detail
