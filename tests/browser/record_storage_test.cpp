// The record files' contract on the page's storage under Node: the page's
// own storage functions (browser/page/record_storage.js) over a stand-in
// for localStorage, with a quota that can refuse every write.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/record_storage.h"
#include "console/console.h"
#include "tests/support/record_store_contract.h"

using namespace record_contract;

namespace {

// clang-format off
// A fresh stand-in storage under the page"s functions.
EM_JS(void, StartStandInStorage, (const char* script), {
  globalThis.window = globalThis;
  require(UTF8ToString(script));
  const items = new Map();
  globalThis.qbStandIn = {
    refuses: false,
    items,
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem(key, value) {
      if (this.refuses) throw new Error("QuotaExceededError");
      items.set(key, String(value));
    },
    removeItem: (key) => items.delete(key),
    key: (i) => [...items.keys()][i] ?? null,
    get length() { return items.size; },
  };
  Module.qbRecordFiles = window.qbRecordStorage(() => globalThis.qbStandIn);
});
EM_JS(void, RefuseWrites, (), { globalThis.qbStandIn.refuses = true; });
// The storage"s own form: "quarnelbrook/" and the name, the bytes as hex.
EM_JS(void, StandInPut, (const char* name, const uint8_t* bytes, int size), {
  const hex = Array.from(HEAPU8.subarray(bytes, bytes + size),
                         (b) => b.toString(16).padStart(2, "0")).join("");
  globalThis.qbStandIn.items.set("quarnelbrook/" + UTF8ToString(name), hex);
});
// The stored bytes, at most `size` of them: how many, or -1 for none.
EM_JS(int, StandInGet, (const char* name, uint8_t* into, int size), {
  const hex = globalThis.qbStandIn.items.get("quarnelbrook/" + UTF8ToString(name));
  if (hex === undefined) return -1;
  const n = Math.min(size, hex.length / 2);
  for (let i = 0; i < n; ++i) HEAPU8[into + i] = parseInt(hex.substr(2 * i, 2), 16);
  return hex.length / 2;
});
// Every key, "\n" after each, into `into`: the length it needs.
EM_JS(int, StandInKeys, (char* into, int size), {
  const text = [...globalThis.qbStandIn.items.keys()].map((key) => key + "\n").join("");
  for (let i = 0; i < Math.min(size, text.length); ++i) HEAPU8[into + i] = text.charCodeAt(i);
  return text.length;
});
// clang-format on

class PageStorage : public StoreUnderTest {
 public:
  PageStorage() { StartStandInStorage(QB_RECORD_STORAGE_JS); }

  quarnelbrook::detail::RecordFilePrimitives& Store() override {
    return quarnelbrook::detail::PageRecordFiles();
  }
  // A refused save is the storage's short write.
  StoreErrors Errors() const override { return {ENOENT, 0, 0, EACCES, quarnelbrook::kShortWrite}; }

  void Put(const std::string& name, const Bytes& bytes) override {
    StandInPut(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  }
  std::optional<Bytes> Contents(const std::string& name) override {
    Bytes bytes(4096);
    const int size = StandInGet(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  std::vector<std::string> Names() override {
    std::string keys(StandInKeys(nullptr, 0), '\0');
    StandInKeys(keys.data(), static_cast<int>(keys.size()));
    std::vector<std::string> names;
    constexpr std::string_view kPrefix = "quarnelbrook/";
    for (size_t start = 0; start < keys.size();) {
      const size_t end = keys.find('\n', start);
      const std::string key = keys.substr(start, end - start);
      names.push_back(key.starts_with(kPrefix) ? key.substr(kPrefix.size()) : "?" + key);
      start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool PutDirectory(const std::string&) override { return false; }
  std::string DeviceName() override { return ""; }
  bool MakeReadOnly(const std::string&) override { return false; }
  bool FillDisk(bool) override {
    RefuseWrites();
    return true;
  }

  uint64_t EndedProcess() override { return 0; }
  std::shared_ptr<void> HoldAsALiveSave(const std::string&) override { return nullptr; }
};

class PageStorageContract : public RecordStoreContract {};
TEST_P(PageStorageContract, Holds) {
  PageStorage store;
  GetParam().run(store);
}
INSTANTIATE_TEST_SUITE_P(Cases, PageStorageContract, ContractCases(), ContractCaseName);

}   // namespace
