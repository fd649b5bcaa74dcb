// What the fuzz targets share: reading parameters from the input, a virtual
// console that also works out which command each key gave, and checks that
// stop the run with a report a person can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "testing/testing.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Prints the failed check and aborts, which libFuzzer records as a finding.
[[noreturn]] void FuzzFailure(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(condition, what)                            \
  do {                                                         \
    if (!(condition)) FuzzFailure(__FILE__, __LINE__, (what)); \
  } while (false)

// The fuzz input read from the front: parameters first, then the key
// stream. Reading past the end gives zeros.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Word() {
    const uint8_t low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + at_, size_ - at_};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The command a plain key code or an extended key's scan code gives. This
// is our own reading of the keyboard, kept apart from ReadCommand so that a
// fault there shows as a difference.
uint8_t CommandOfKey(uint8_t code);
uint8_t CommandOfScanCode(uint8_t scan_code);

// The virtual backend, keeping track of the command the program last read.
class RecordingBackend : public VirtualBackend {
 public:
  HostKey ReadKey() override;
  // The command of the last whole key read: an extended key counts once its
  // scan code has been read.
  uint8_t LastCommand() const { return last_command_; }
  uint64_t KeysRead() const { return keys_read_; }

  // Called each time the program waits for a new key (not for the scan
  // code behind a 0), with the screen as the user sees it then.
  std::function<void()> on_wait;

 private:
  bool extended_pending_ = false;
  uint8_t last_command_ = 0;
  uint64_t keys_read_ = 0;
};

// Where FieldNo goes from `before` when a field ends on `command`, counting
// in 16 bits; a yes/no answer counts as Down.
int16_t FieldNoAfter(int16_t before, uint8_t command);

// A fresh screen on `backend`, with the break check off so that ^C is a
// command.
void StartConsole(RecordingBackend& backend);

// Blanks the screen in yellow on blue and goes back to light grey on black,
// the colours editors write in, so that a write outside a field shows.
void FillScreenWithPattern();

// The 1-based index (column + 80 * (row - 1)) of the first cell that differs
// from `before` outside row `row`, columns first..last; 0 when none does.
int FirstChangeOutside(const ScreenModel& before, int row, int first, int last);
