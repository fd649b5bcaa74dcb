// The soak: random keys through the whole program on the virtual console,
// the program started again each time it ends, its record files those of
// the virtual console.
// Prints the time taken and the resident memory at the start, after the
// first hundredth of the keys and at the end, and fails when memory grew
// between the last two, when the program ends other than by its ordinary
// exit, or when "IO23.CFG" is ever anything but absent or 128 bytes.
//
//   program_soak [keys] [seed]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/screen_model.h"
#include "demo/main_menu.h"
#include "demo/settings_file.h"
#include "testing/testing.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

constexpr long kAllowedGrowthKiB = 1024;   // allocator noise; a leak per key is far more

// The kernel's resident set and its peak, read together from one place so
// that the peak is never below a figure printed beside it.
struct Resident {
  long now_kib = 0;
  long peak_kib = 0;
};

Resident ResidentMemory() {
  Resident resident;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      std::sscanf(line, "VmRSS: %ld kB", &resident.now_kib);
      std::sscanf(line, "VmHWM: %ld kB", &resident.peak_kib);
    }
    std::fclose(status);
  }
  return resident;
}

// Keys with weights that take the program through every screen: digits and
// Enter for the menu and the number fields, Space for the pauses, answers,
// letters, moves and editing keys, now and then Esc, and a few bytes of any
// value. A negative code is an extended key with that scan code.
struct WeightedKey {
  int code;
  int weight;
};
constexpr WeightedKey kKeys[] = {
    {'0', 3}, {'1', 5}, {'2', 5}, {'3', 5}, {'4', 5}, {'5', 3}, {'6', 2}, {'7', 2}, {'8', 2},
    {'9', 2}, {13, 15}, {' ', 8}, {27, 1},  {'y', 2}, {'Y', 1}, {'n', 2}, {'N', 1}, {'a', 1},
    {'x', 1}, {'Z', 1}, {'-', 2}, {'.', 2}, {'/', 1}, {8, 3},   {25, 1},  {3, 1},   {18, 1},
    {10, 1},  {-72, 2}, {-80, 3}, {-75, 2}, {-77, 2}, {-71, 1}, {-79, 1}, {-83, 1}, {-73, 1},
    {-81, 2}, {-59, 1}, {-60, 1}, {-68, 1}, {256, 1},   // 256: any byte
};

// Texts that tell where the program is; the screen is looked at every 64
// keys, to show that the keys reach every screen.
constexpr const char* kLandmarks[] = {
    "MAIN MENU",  "QUIT NOW? (Y/N)", "TOTAL",        "Do it again?",      "MM/DD/YYYY",
    "There are ", "INVALID",         "CAN'T HANDLE", "Is this OK? (Y/N)", "Thank you for trying",
};
constexpr int kLandmarkCount = sizeof kLandmarks / sizeof kLandmarks[0];

bool OnScreen(const char* text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (Screen().RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class SoakBackend : public VirtualBackend {
 public:
  SoakBackend(uint64_t keys, uint64_t seed) : keys_left_(keys), state_(seed | 1) {
    for (const WeightedKey& k : kKeys) total_weight_ += k.weight;
  }

  HostKey ReadKey() override {
    if (pending_scan_code_ >= 0) {
      const auto scan_code = static_cast<uint8_t>(pending_scan_code_);
      pending_scan_code_ = -1;
      return {scan_code, 0};
    }
    if (keys_left_ == 0) throw ScriptExhausted("soak over");
    --keys_left_;
    if (++keys_read_ % 64 == 0) {
      for (int i = 0; i < kLandmarkCount; ++i) seen_[i] += OnScreen(kLandmarks[i]) ? 1 : 0;
    }
    int pick = static_cast<int>(Next() % static_cast<uint64_t>(total_weight_));
    int code = kKeys[0].code;
    for (const WeightedKey& k : kKeys) {
      if (pick < k.weight) {
        code = k.code;
        break;
      }
      pick -= k.weight;
    }
    if (code == 256) code = static_cast<int>(Next() % 256);
    if (code <= 0) {   // an extended key, or a 0 with a random scan code
      pending_scan_code_ = code < 0 ? -code : static_cast<int>(Next() % 256);
      return {0, 0};
    }
    return {static_cast<uint8_t>(code), 0};
  }

  // Sounds are counted, not recorded: a record of a million clicks would
  // itself look like a leak.
  void Bell() override { ++sounds_; }
  void StartTone(uint16_t) override { ++sounds_; }
  void StopTone() override {}

  uint64_t KeysRead() const { return keys_read_; }
  uint64_t SoundsMade() const { return sounds_; }
  uint64_t TimesSeen(int landmark) const { return seen_[landmark]; }

 private:
  uint64_t Next() {   // xorshift64
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

  uint64_t keys_left_;
  uint64_t keys_read_ = 0;
  uint64_t state_;
  uint64_t sounds_ = 0;
  int total_weight_ = 0;
  int pending_scan_code_ = -1;
  uint64_t seen_[kLandmarkCount] = {};
};

// No record file, or only IO23.CFG and that 128 bytes.
bool SettingsFileIsWhole(const VirtualBackend& backend) {
  const std::vector<std::string> names = backend.RecordFileNames();
  if (names.empty()) return true;
  return names == std::vector<std::string>{kSettingsFileName} &&
         backend.RecordFile(kSettingsFileName).size() == kSettingsBytes;
}

}   // namespace

int main(int argc, char** argv) {
  const uint64_t total_keys = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261222;
  const long rss_start = ResidentMemory().now_kib;
  const uint64_t warm_up_keys = total_keys / 100;
  SoakBackend backend(total_keys, seed);
  UseBackend(&backend);
  long rss_warm = -1;
  uint64_t runs = 0, next_check = 0;
  bool failed = false;
  const auto started = std::chrono::steady_clock::now();

  for (bool more = true; more && !failed;) {
    ++runs;
    ResetScreenModel();
    try {
      RunProgram();
    } catch (const ScriptExhausted&) {
      more = false;
    } catch (const ProgramExit& exit) {
      if (exit.code != 0 || !exit.report.empty()) {
        std::printf("soak: run %llu ended with code %d: %s\n",
                    static_cast<unsigned long long>(runs), exit.code, exit.report.c_str());
        failed = true;
      }
    }
    // Each run ends at a key, so the checks fall every few thousand keys.
    if (backend.KeysRead() >= next_check || !more) {
      next_check = backend.KeysRead() + 10000;
      if (!SettingsFileIsWhole(backend)) {
        std::printf(
            "soak: after %llu keys the record files are something else than a whole "
            "IO23.CFG\n",
            static_cast<unsigned long long>(backend.KeysRead()));
        failed = true;
      }
    }
    if (rss_warm < 0 && backend.KeysRead() >= warm_up_keys) rss_warm = ResidentMemory().now_kib;
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Resident end = ResidentMemory();
  const long rss_end = end.now_kib;
  if (rss_warm < 0) rss_warm = rss_end;
  UseBackend(nullptr);

  std::printf(
      "soak: %llu keys (seed %llu) in %.1f s, %.0f keys/s, %llu program runs, %llu sounds\n",
      static_cast<unsigned long long>(backend.KeysRead()), static_cast<unsigned long long>(seed),
      seconds, static_cast<double>(backend.KeysRead()) / seconds,
      static_cast<unsigned long long>(runs), static_cast<unsigned long long>(backend.SoundsMade()));
  std::printf(
      "soak: resident memory %ld KiB at the start, %ld KiB after %llu keys, %ld KiB at "
      "the end (peak %ld KiB)\n",
      rss_start, rss_warm, static_cast<unsigned long long>(warm_up_keys), rss_end, end.peak_kib);
  std::printf("soak: screens seen (of %llu looks):",
              static_cast<unsigned long long>(backend.KeysRead() / 64));
  for (int i = 0; i < kLandmarkCount; ++i) {
    std::printf(" \"%s\" %llu%s", kLandmarks[i],
                static_cast<unsigned long long>(backend.TimesSeen(i)),
                i + 1 < kLandmarkCount ? "," : "\n");
  }
  if (rss_end - rss_warm > kAllowedGrowthKiB) {
    std::printf("soak: memory grew by %ld KiB\n", rss_end - rss_warm);
    failed = true;
  }
  if (backend.KeysRead() < total_keys) failed = true;
  std::printf("soak: %s\n", failed ? "FAILED" : "passed");
  return failed ? 1 : 0;
}
