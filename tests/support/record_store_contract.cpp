/*
 * Checks how a record store reads, saves and cleans up, whatever store lies beneath. A case takes
 * a StoreUnderTest, prepares files through its hooks where it needs them, acts through the
 * RecordStore functions, and then compares contents and the list of names, so that a stray
 * temporary file shows. FaultyStore sits between those functions and the real store to make a
 * rename fail or a save die part-way. The exact name lists need a store that starts out empty. The
 * cases reach the test runner as a table of names and functions.
 */
#include "tests/support/record_store_contract.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "console/console.h"

namespace record_contract {

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

// The bytes step by 37 modulo 256: Record(1) starts 1, 38, 75, and its eighth byte is 260 - 256 =
// 4. As 37 is odd, no value repeats within the 128 bytes, so a shifted record is noticed, and
// records with different first bytes differ at every position.
Bytes Record(uint8_t first) {
  Bytes record(128);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(first + 37 * i);
  return record;
}

namespace {

using Names = std::vector<std::string>;

bool Exists(StoreUnderTest& s, const std::string& name = kName) {
  // Starting at -1 shows up a lookup that never sets the error. The error must be 0 even when the
  // answer is no, as for a directory or a device.
  int error = -1;
  const bool exists = RecordStoreExists(s.Store(), name, error);
  EXPECT_EQ(error, 0);
  return exists;
}

struct ReadResult {
  int error;
  Bytes bytes;
};
ReadResult Read(StoreUnderTest& s, const std::string& name = kName) {
  // The filler makes bytes that the read did not deliver stand out from a zeroed buffer.
  Bytes bytes(128, 0xEE);
  const int error = RecordStoreRead(s.Store(), name, bytes);
  return {error, bytes};
}

// Taking the primitives directly lets a case save through a FaultyStore and still inspect the
// result through its StoreUnderTest.
int Save(RecordFilePrimitives& store, const Bytes& record, const std::string& name = kName) {
  return RecordStoreWrite(store, name, record);
}
int Save(StoreUnderTest& s, const Bytes& record, const std::string& name = kName) {
  return Save(s.Store(), record, name);
}

// The store with a fault put in: every call goes to it but the one that
// fails. A kill is a throw, which unwinds the save as a killed process
// leaves it: files open are closed, files made stay.
struct Killed : std::runtime_error {
  Killed() : std::runtime_error("killed") {}
};
// kKillDuringWrite takes effect in MakeTemporary, the other faults in Replace. The error given to
// FaultyStore is reported by kRefusedRename, kFixedName and kUnkeptRename; the two kills do not
// use it.
enum class Fault { kRefusedRename, kFixedName, kKillDuringWrite, kKillBeforeRename, kUnkeptRename };

class FaultyStore : public RecordFilePrimitives {
 public:
  // Only a reference to the inner store is kept, so that store must outlive this one.
  FaultyStore(RecordFilePrimitives& inner, Fault fault, int error)
      : inner_(inner), fault_(fault), error_(error) {}

  RecordLookup Find(std::string_view name) override { return inner_.Find(name); }
  std::unique_ptr<RecordFile> Open(const RecordPlace& place, RecordAccess access,
                                   int& error) override {
    return inner_.Open(place, access, error);
  }
  bool ReplacingKeepsIdentity(const RecordPlace& place, RecordFile& file) override {
    return inner_.ReplacingKeepsIdentity(place, file);
  }
  std::string_view BaseName(std::string_view name) const override { return inner_.BaseName(name); }
  uint64_t ProcessNumber() override { return inner_.ProcessNumber(); }
  MadeTemporary MakeTemporary(const RecordPlace& place, const std::string& name,
                              bool like_target) override {
    MadeTemporary made = inner_.MakeTemporary(place, name, like_target);
    // Only a temporary that was really made is wrapped; a failure of the inner store passes
    // through with its own error.
    if (made.file && fault_ == Fault::kKillDuringWrite) {
      made.file = std::make_unique<KilledInWrite>(std::move(made.file));
    }
    return made;
  }
  Replaced Replace(const RecordPlace& place, const std::string& name, bool target_exists) override {
    switch (fault_) {
      case Fault::kRefusedRename:
        // The inner store is not called, so the target stays untouched and the temporary file is
        // left for the save to remove.
        return {Replacing::kFailed, error_};
      case Fault::kFixedName:
        return {Replacing::kNameFixed, error_};
      case Fault::kKillBeforeRename:
        throw Killed();
      case Fault::kKillDuringWrite:
        break;
      case Fault::kUnkeptRename: {
        // The real rename comes first, so the new record is in place when the save hears of the
        // failure. Only a success is turned into kNotKept; another outcome is passed on as it is.
        const Replaced replaced = inner_.Replace(place, name, target_exists);
        if (replaced.outcome == Replacing::kDone) return {Replacing::kNotKept, error_};
        return replaced;
      }
    }
    return inner_.Replace(place, name, target_exists);
  }
  void Remove(const RecordPlace& place, const std::string& name) override {
    inner_.Remove(place, name);
  }
  std::vector<std::string> NamesBeside(const RecordPlace& place, std::string_view prefix) override {
    return inner_.NamesBeside(place, prefix);
  }
  void RemoveUnlessHeld(const RecordPlace& place, const std::string& name,
                        uint64_t process) override {
    inner_.RemoveUnlessHeld(place, name, process);
  }
  void BeginSave() override { inner_.BeginSave(); }
  void EndSave() override { inner_.EndSave(); }

 private:
  // Half the record written, then the end.
  class KilledInWrite : public RecordFile {
   public:
    explicit KilledInWrite(std::unique_ptr<RecordFile> inner) : inner_(std::move(inner)) {}
    RecordTransfer Read(std::span<uint8_t> into) override { return inner_->Read(into); }
    RecordTransfer Write(std::span<const uint8_t> bytes) override {
      // Of a 128-byte write, 64 bytes reach the file. The throw then unwinds the save, and
      // destroying this wrapper destroys the inner file with it.
      inner_->Write(bytes.first(bytes.size() / 2));
      throw Killed();
    }
    int Truncate(size_t size) override { return inner_->Truncate(size); }
    int Sync() override { return inner_->Sync(); }
    int Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<RecordFile> inner_;
  };

  RecordFilePrimitives& inner_;
  Fault fault_;
  int error_;
};

// --- The cases ---------------------------------------------------------------

void MissingFile(StoreUnderTest& s) {
  EXPECT_FALSE(Exists(s));
  EXPECT_EQ(Read(s).error, s.Errors().not_found);
  EXPECT_EQ(s.Names(), Names{}) << "a look or a read created something";
  EXPECT_EQ(Save(s, Record(1)), 0);
  EXPECT_EQ(s.Contents(kName), Record(1));
  EXPECT_TRUE(Exists(s));
  EXPECT_EQ(Read(s).bytes, Record(1));
  EXPECT_EQ(s.Names(), Names{kName}) << "a temporary file stayed";
}

// Reads take exactly the record's bytes or fail with kShortRead; a save
// leaves exactly the record, whatever the file held before.
void FilesOfEverySize(StoreUnderTest& s) {
  for (const size_t size : {0u, 1u, 127u, 128u, 300u}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    Bytes old = Record(9);
    // The old file is Record(9) cut short or padded with 0x55. At 300 bytes the first 128 are the
    // record and 172 are filler, so the read must stop after 128 and the save must not leave the
    // tail behind. At 0 bytes the file still exists, and the read is short rather than not found.
    old.resize(size, 0x55);
    s.Put(kName, old);
    EXPECT_TRUE(Exists(s));
    const ReadResult read = Read(s);
    if (size < 128) {
      EXPECT_EQ(read.error, kShortRead);
    } else {
      EXPECT_EQ(read.error, 0);
      EXPECT_EQ(read.bytes, Record(9));
    }
    EXPECT_EQ(Save(s, Record(2)), 0);
    EXPECT_EQ(s.Contents(kName), Record(2));
    EXPECT_EQ(s.Names(), Names{kName});
  }
}

// Neither looked into, nor read, nor written, nor replaced.
void ExpectLeftAlone(StoreUnderTest& s, const std::string& name, int error) {
  const Names before = s.Names();
  EXPECT_FALSE(Exists(s, name));
  EXPECT_EQ(Read(s, name).error, error);
  EXPECT_EQ(Save(s, Record(1), name), error);
  EXPECT_EQ(s.Names(), before);
  // No contents are expected for a name that is not a plain file, so a record saved over it would
  // show here.
  EXPECT_EQ(s.Contents(name), std::nullopt) << "replaced by a file";
}

void Directory(StoreUnderTest& s) {
  // GTEST_SKIP returns from the function it stands in, so it has to be in the case itself, not in
  // a helper, to keep the checks below from running.
  if (!s.PutDirectory(kName)) GTEST_SKIP() << "the store has no directories";
  ExpectLeftAlone(s, kName, s.Errors().directory);
}

void Device(StoreUnderTest& s) {
  const std::string device = s.DeviceName();
  if (device.empty()) GTEST_SKIP() << "the store has no devices";
  ExpectLeftAlone(s, device, s.Errors().device);
}

void ReadOnlyFile(StoreUnderTest& s) {
  s.Put(kName, Record(4));
  if (!s.MakeReadOnly(kName)) GTEST_SKIP() << "the store has no read-only files";
  EXPECT_FALSE(Exists(s)) << "it does not open for writing";
  EXPECT_EQ(Read(s).error, 0);
  // On POSIX a rename needs rights to the directory, not to the file it replaces, so a save that
  // went straight to the rename could succeed here. The contract wants the refusal that writing
  // the file itself would give.
  EXPECT_EQ(Save(s, Record(1)), s.Errors().no_access);
  EXPECT_EQ(s.Contents(kName), Record(4));
  EXPECT_EQ(s.Names(), Names{kName});
}

// A failed save gives its error and leaves the old file, or none, as it was,
// and no temporary file behind; it never falls back to writing in place.
void ExpectFailedSave(StoreUnderTest& s, RecordFilePrimitives& store, bool old_file, int error) {
  EXPECT_EQ(Save(store, Record(1)), error);
  if (old_file) {
    EXPECT_EQ(s.Contents(kName), Record(4));
    EXPECT_EQ(s.Names(), Names{kName});
  } else {
    EXPECT_EQ(s.Names(), Names{});
  }
}

// First with no file there, then over an old one.
void ExpectFailedSaves(StoreUnderTest& s, int error) {
  ExpectFailedSave(s, s.Store(), false, error);
  // This Put happens while the disk counts as full, so a store's FillDisk must not stop the test's
  // own hook; otherwise the check for Record(4) fails.
  s.Put(kName, Record(4));
  ExpectFailedSave(s, s.Store(), true, error);
}

void FullDisk(StoreUnderTest& s) {
  if (!s.FillDisk(false)) GTEST_SKIP() << "the store cannot be filled";
  ExpectFailedSaves(s, s.Errors().full);
}

void ShortWrite(StoreUnderTest& s) {
  // With true the failure must arrive as kShortWrite, with false as the store's own error for a
  // full disk.
  if (!s.FillDisk(true)) GTEST_SKIP() << "the store cannot be filled";
  ExpectFailedSaves(s, kShortWrite);
}

void RefusedRename(StoreUnderTest& s) {
  // Nothing clears the store between the rounds: the round without an old file has to run first,
  // and it must leave no file behind.
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "an old file" : "no old file");
    if (old_file) s.Put(kName, Record(4));
    FaultyStore refusing(s.Store(), Fault::kRefusedRename, s.Errors().no_access);
    ExpectFailedSave(s, refusing, old_file, s.Errors().no_access);
  }
}

// The new file is in place but not known to be kept (its directory's flush
// failed): the save fails with that error, is not written in place again,
// and leaves no temporary file.
void UnkeptRename(StoreUnderTest& s) {
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "an old file" : "no old file");
    // The first round leaves Record(1) in place. Putting Record(4) over it makes the final check
    // prove that the second save really replaced the file.
    if (old_file) s.Put(kName, Record(4));
    FaultyStore unkept(s.Store(), Fault::kUnkeptRename, s.Errors().no_access);
    EXPECT_EQ(Save(unkept, Record(1)), s.Errors().no_access);
    EXPECT_EQ(s.Contents(kName), Record(1));
    EXPECT_EQ(s.Names(), Names{kName});
  }
}

// A name no rename may replace (a file mounted on it) is written in place.
void NameThatCannotBeReplaced(StoreUnderTest& s) {
  s.Put(kName, Record(4));
  FaultyStore fixed(s.Store(), Fault::kFixedName, s.Errors().no_access);
  // The error handed over with kNameFixed is not the save's result: once the write in place
  // succeeds, the save returns 0, and its temporary file must be gone too.
  EXPECT_EQ(Save(fixed, Record(1)), 0);
  EXPECT_EQ(s.Contents(kName), Record(1));
  EXPECT_EQ(s.Names(), Names{kName});
}

// Killed saves' temporary files go at the next save, and only then: a look
// or a read changes nothing. A live save's file stays, and so do names that
// are not a temporary file's.
void Leftovers(StoreUnderTest& s) {
  const uint64_t ended = s.EndedProcess();
  if (ended == 0) GTEST_SKIP() << "a killed save leaves nothing in this store";
  const uint64_t own = s.Store().ProcessNumber();
  const std::string e = std::to_string(ended);
  // Leftovers are recognised with different last numbers, and also under this process's own
  // number, since no save of its own is running when the next one begins.
  const Names removed = {TemporaryFileName(kName, ended, 0), TemporaryFileName(kName, ended, 7),
                         TemporaryFileName(kName, own, 0)};
  const std::string live = TemporaryFileName(kName, ended, 1);
  // The live file carries the same process number as the removed ones, so only its being held can
  // save it. The names after it are near misses: no last number, an extra .x, a last part 1a, a
  // minus sign, no leading dot, and the temporary file of another record.
  Names kept = {live,
                "." + std::string(kName) + "." + e,
                "." + std::string(kName) + ".x." + e,
                "." + std::string(kName) + "." + e + ".1a",
                "." + std::string(kName) + ".-" + e + ".1",
                std::string(kName) + "." + e + ".0",
                TemporaryFileName("OTHER.CFG", ended, 0),
                kName};
  // The vectors are compared element by element, so the expected names must be in the sorted order
  // that Names gives.
  std::sort(kept.begin(), kept.end());
  s.Put(kName, Record(4));
  for (const std::string& name : removed) s.Put(name, Record(7));
  for (const std::string& name : kept) {
    if (name != kName) s.Put(name, Record(7));
  }
  // The hold lasts as long as this pointer, which therefore has to live past the save below.
  const std::shared_ptr<void> held = s.HoldAsALiveSave(live);
  const Names before = s.Names();

  EXPECT_TRUE(Exists(s));
  EXPECT_EQ(Read(s).error, 0);
  EXPECT_EQ(s.Names(), before) << "a look or a read cleaned up";
  EXPECT_EQ(Save(s, Record(1)), 0);
  EXPECT_EQ(s.Names(), kept);
  EXPECT_EQ(s.Contents(kName), Record(1));
}

// A save killed part-way leaves the old file whole; what it left goes at
// the next save.
void KilledSave(StoreUnderTest& s) {
  for (const Fault fault : {Fault::kKillDuringWrite, Fault::kKillBeforeRename}) {
    SCOPED_TRACE(fault == Fault::kKillDuringWrite ? "killed in the write"
                                                  : "killed before the rename");
    s.Put(kName, Record(4));
    FaultyStore killing(s.Store(), fault, 0);
    EXPECT_THROW(Save(killing, Record(1)), Killed);
    // The save ran inside the test's own process, so the store has to be told that its maker has
    // ended before the next save can treat the file as a leftover.
    s.EndKilledProcess();
    EXPECT_EQ(s.Contents(kName), Record(4));
    const Names left = s.Names();
    // One name is the old file alone, for a store that keeps nothing of a killed save; two are the
    // old file and the temporary one.
    EXPECT_EQ(left.size(), s.EndedProcess() == 0 ? 1u : 2u);
    EXPECT_TRUE(Exists(s));
    EXPECT_EQ(s.Names(), left) << "a look cleaned up";
    EXPECT_EQ(Save(s, Record(2)), 0);
    EXPECT_EQ(s.Contents(kName), Record(2));
    EXPECT_EQ(s.Names(), Names{kName});
  }
}

constexpr ContractCase kCases[] = {
    {"MissingFile", MissingFile},
    {"FilesOfEverySize", FilesOfEverySize},
    {"Directory", Directory},
    {"Device", Device},
    {"ReadOnlyFile", ReadOnlyFile},
    {"FullDisk", FullDisk},
    {"ShortWrite", ShortWrite},
    {"RefusedRename", RefusedRename},
    {"NameThatCannotBeReplaced", NameThatCannotBeReplaced},
    {"Leftovers", Leftovers},
    {"KilledSave", KilledSave},
    {"UnkeptRename", UnkeptRename},
};

}   // namespace

::testing::internal::ParamGenerator<ContractCase> ContractCases() {
  return ::testing::ValuesIn(kCases);
}

// gtest looks for PrintTo in the namespace of the argument's type. Without it a failure would
// print the raw bytes of the struct.
void PrintTo(const ContractCase& c, std::ostream* out) {
  *out << c.name;
}

// gtest requires these names to be unique and made of letters, digits and underscores, which binds
// the names in kCases.
std::string ContractCaseName(const ::testing::TestParamInfo<ContractCase>& info) {
  return info.param.name;
}

}   // namespace record_contract
