// The record files' one policy over the small calls a platform's store
// gives: which way a save goes (a temporary file put in place of the old
// one, or the file written in place where a new one would not be the same
// file), what a short read or write is, and the temporary files that killed
// saves left and their clean-up. A backend hands the console its store
// (ConsoleBackend::RecordFiles); the console's record calls run this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnelbrook::detail {

// Where a name leads in a store, its links followed: the platform's own (an
// open directory and a name in it, a full path, a storage key).
class RecordPlace {
 public:
  virtual ~RecordPlace() = default;
};

// What one read or write on an open file moved.
struct RecordTransfer {
  size_t bytes;   // 0 at the end of a read
  int error;      // 0, or the store's error number
};

// A file of the store, open, at offset 0. Close is a call of its own, as a
// close can fail; the destructor closes quietly what is still open and
// lets go of a temporary file's hold.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual RecordTransfer Read(std::span<uint8_t> into) = 0;
  // One write: fewer bytes taken than given is the store's short write.
  virtual RecordTransfer Write(std::span<const uint8_t> bytes) = 0;
  virtual int Truncate(size_t size) = 0;   // 0 or the error; the file ends at `size`
  virtual int Sync() = 0;                  // 0 or the error; what was written is kept
  virtual int Close() = 0;                 // 0 or the error; once closed, 0
};

enum class RecordAccess { kRead, kWrite, kReadWrite };

// What a record file's name stands for, its links followed.
enum class RecordEntry {
  kRegular,
  kMissing,       // nothing there yet: a save makes it
  kNotRegular,    // a directory, a device, a pipe: never opened
  kUnreachable,   // the way there failed: a directory missing, a loop of links
};

struct RecordLookup {
  RecordEntry entry = RecordEntry::kUnreachable;
  int error = 0;   // what a read fails with (and a save, but for kMissing); 0 for kRegular
  std::unique_ptr<RecordPlace> place;   // where the file is or would be made; null if unreachable
  std::unique_ptr<RecordPlace> own;     // the name's own place when links led elsewhere
};

struct MadeTemporary {
  std::unique_ptr<RecordFile> file;   // open for writing, held against clean-up till destroyed
  bool taken = false;                 // the name is another's: the next one is tried
  int error = 0;                      // why no file was made, with `file` null
};

enum class Replacing {
  kDone,
  kNameFixed,   // the name cannot be replaced (a file mounted on it): the old file is as it was
  kFailed,
  kNotKept,   // the new file is in place, but its place may not outlast a crash (a failed flush)
};
struct Replaced {
  Replacing outcome;
  int error;
};

// The calls a store gives the policy. Error numbers are the store's own.
class RecordFilePrimitives {
 public:
  virtual ~RecordFilePrimitives() = default;

  // Follows the links of `name` to what it stands for; opens nothing there
  // and never waits.
  virtual RecordLookup Find(std::string_view name) = 0;
  // Opens the regular file at `place`, checked on what was opened; nullptr
  // and `error` when it cannot.
  virtual std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess access,
                                           int& error) = 0;
  // Whether a new file put in the place of `file` (open at `place`) would
  // be the same file to its users: their own, with one name, its owner and
  // rights carried over.
  virtual bool ReplacingKeepsIdentity(const RecordPlace& place, RecordFile& file) = 0;

  // The last part of a name: the file's own name in its directory.
  virtual std::string_view BaseName(std::string_view name) const;
  // Keeps apart the temporary files of saves that run at once.
  virtual uint64_t ProcessNumber() = 0;
  // Makes the file `name` beside `place` if no file has that name, open for
  // writing and held against clean-up while it is open; with `like_target`
  // it gets the target's group and permissions, or is not made.
  virtual MadeTemporary MakeTemporary(const RecordPlace& place, const std::string& name,
                                      bool like_target) = 0;
  // Puts the closed temporary file `name` in the place of `place`'s file in
  // one step: it holds the old file or the new one whatever happens.
  virtual Replaced Replace(const RecordPlace& place, const std::string& name,
                           bool target_exists) = 0;
  virtual void Remove(const RecordPlace& place, const std::string& name) = 0;
  // The names beside `place` that begin with `prefix`.
  virtual std::vector<std::string> NamesBeside(const RecordPlace& place,
                                               std::string_view prefix) = 0;
  // Removes the temporary file `name` beside `place` (`process` the number
  // in its name) unless a save holds it or it is not this user's file.
  virtual void RemoveUnlessHeld(const RecordPlace& place, const std::string& name,
                                uint64_t process) = 0;
  // A save runs between these: what would cut it short waits.
  virtual void BeginSave() {}
  virtual void EndSave() {}
};

// Whether `name` is a regular file that opens for reading and writing.
// Creates, removes and waits for nothing. `error` is 0, or the error of a
// close that failed.
bool RecordStoreExists(RecordFilePrimitives& store, std::string_view name, int& error);

// The first record.size() bytes of the file: 0, kShortRead when it holds
// fewer, or the store's error (a directory or a device is never opened).
int RecordStoreRead(RecordFilePrimitives& store, std::string_view name, std::span<uint8_t> record);

// Makes the file hold exactly `record`, durably, or leaves the old one
// whole. Where replacing keeps the file's identity (and always when there
// is none yet) the record goes to a temporary file beside it, which is
// flushed and put in its place; a failure on the way (a short write, a
// full disk, a refused rename) fails the save and leaves the old file. The
// file is written in place only where no temporary file could stand in for
// it: another user's, one of more names, a directory the user may not add
// to, a name that cannot be replaced. First the temporary files that ended
// saves of `name` left are removed; a live save's stay. 0, kShortWrite, or
// the store's error.
int RecordStoreWrite(RecordFilePrimitives& store, std::string_view name,
                     std::span<const uint8_t> record);

// A save of the file whose last part is `base_name` makes its temporary
// file as ".<base_name>.<process>.<n>" beside the file.
std::string TemporaryFileName(std::string_view base_name, uint64_t process, unsigned n);

}   // namespace quarnelbrook::detail
