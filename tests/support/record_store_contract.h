// The record files' contract as one table of cases, run against every
// store: the POSIX one, the Windows one, the page's storage and the
// testing layer's memory. A store's suite gives a StoreUnderTest (how to
// put things into the store, look at it, and make it fail) and runs the
// table:
//
//   class PosixContract : public RecordStoreContract {};
//   TEST_P(PosixContract, Holds) { PosixStore store; GetParam().run(store); }
//   INSTANTIATE_TEST_SUITE_P(Cases, PosixContract, ContractCases(), ContractCaseName);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/record_store.h"

namespace record_contract {

using Bytes = std::vector<uint8_t>;

// The name every case saves under, and a record of 128 bytes.
inline constexpr char kName[] = "IO23.CFG";
Bytes Record(uint8_t first);

// The store's error numbers for the contract's failures.
struct StoreErrors {
  int not_found;
  int directory;   // what a directory's read and save fail with
  int device;      // and a device's
  int no_access;   // a read-only file's save
  int full;        // a save on a full disk
};

// A store in a fresh, empty working directory (or storage) of its own,
// made for one case and gone with it.
class StoreUnderTest {
 public:
  virtual ~StoreUnderTest() = default;
  virtual quarnelbrook::detail::RecordFilePrimitives& Store() = 0;
  virtual StoreErrors Errors() const = 0;

  virtual void Put(const std::string& name, const Bytes& bytes) = 0;
  // A regular file's whole contents; nothing for anything else.
  virtual std::optional<Bytes> Contents(const std::string& name) = 0;
  virtual std::vector<std::string> Names() = 0;   // sorted

  // Each of these says false where the store has no such thing.
  virtual bool PutDirectory(const std::string& name) = 0;
  // The name of a device, made if need be; empty where there is none.
  virtual std::string DeviceName() = 0;
  virtual bool MakeReadOnly(const std::string& name) = 0;
  // From now on every write to a file fails as on a full disk, or with
  // `short_write` takes fewer bytes than it is given.
  virtual bool FillDisk(bool short_write) = 0;

  // A process number no running process has, for the names of a killed
  // save's files; 0 where a killed save leaves nothing.
  virtual uint64_t EndedProcess() = 0;
  // Holds the temporary file `name` as a live save does, while the holder lives.
  virtual std::shared_ptr<void> HoldAsALiveSave(const std::string& name) = 0;
  // After a kill: what the process's end gives back that the unwinding of
  // a throw may not (code built without exceptions runs no destructors).
  virtual void EndKilledProcess() {}
};

struct ContractCase {
  const char* name;
  void (*run)(StoreUnderTest& store);
};

class RecordStoreContract : public ::testing::TestWithParam<ContractCase> {};

::testing::internal::ParamGenerator<ContractCase> ContractCases();
void PrintTo(const ContractCase& c, std::ostream* out);
std::string ContractCaseName(const ::testing::TestParamInfo<ContractCase>& info);

}   // namespace record_contract
