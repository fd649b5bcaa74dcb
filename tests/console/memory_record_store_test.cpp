// The record files' contract on the testing layer's store in memory, the
// one the virtual backend gives the console.
#include <cerrno>

#include "testing/memory_record_files.h"
#include "tests/support/record_store_contract.h"

using namespace record_contract;

namespace {

class MemoryStore : public StoreUnderTest {
 public:
  quarnelbrook::detail::RecordFilePrimitives& Store() override { return files_; }
  StoreErrors Errors() const override { return {ENOENT, EISDIR, ENXIO, EACCES, ENOSPC}; }

  void Put(const std::string& name, const Bytes& bytes) override { files_.Put(name, bytes); }
  std::optional<Bytes> Contents(const std::string& name) override {
    const Bytes* bytes = files_.Bytes(name);
    if (bytes == nullptr) return std::nullopt;
    return *bytes;
  }
  std::vector<std::string> Names() override { return files_.Names(); }

  bool PutDirectory(const std::string& name) override {
    files_.PutDirectory(name);
    return true;
  }
  std::string DeviceName() override {
    files_.PutDevice(kName);
    return kName;
  }
  bool MakeReadOnly(const std::string& name) override {
    files_.SetReadOnly(name);
    return true;
  }
  bool FillDisk(bool short_write) override {
    if (short_write) {
      files_.LimitWrites(64);
    } else {
      files_.FailWrites(ENOSPC);
    }
    return true;
  }

  // The store keeps no processes: any number but its own will do.
  uint64_t EndedProcess() override { return 4242; }
  std::shared_ptr<void> HoldAsALiveSave(const std::string& name) override {
    files_.Hold(name, true);
    return std::shared_ptr<void>(nullptr, [this, name](void*) { files_.Hold(name, false); });
  }
  // A killed process holds nothing.
  void EndKilledProcess() override {
    for (const std::string& name : files_.Names()) files_.Hold(name, false);
  }

 private:
  quarnelbrook::detail::MemoryRecordFiles files_;
};

class MemoryContract : public RecordStoreContract {};
TEST_P(MemoryContract, Holds) {
  MemoryStore store;
  GetParam().run(store);
}
INSTANTIATE_TEST_SUITE_P(Cases, MemoryContract, ContractCases(), ContractCaseName);

}   // namespace
