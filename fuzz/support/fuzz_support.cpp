/*
 * Works out, apart from the program, what a key stream should do, and stops the process when a
 * check finds otherwise. RecordingBackend passes each key on unchanged while translating it
 * through the two key tables; the command it keeps can then be given to FieldNoAfter to predict
 * the next field number. The screen helpers set up a known picture and find the first cell that
 * strays from a saved one.
 */
#include "support/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/console_backend.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

void FuzzFailure(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n", file, line, what.c_str());
  // abort need not flush open streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

uint8_t CommandOfKey(uint8_t code) {
  switch (code) {
    case 10:
      return 24;   // ^J down
    case 11:
      return 5;   // ^K up
    case 12:
      return 4;   // ^L right
    default:
      return code;
  }
}

uint8_t CommandOfScanCode(uint8_t scan_code) {
  struct Entry {
    uint8_t scan_code;
    uint8_t command;
  };
  constexpr Entry kTable[] = {
      {59, 7},  {60, 25}, {61, 5},  {62, 24},   // F1-F4
      {63, 19}, {64, 4},  {65, 18}, {66, 3},    // F5-F8
      {71, 1},  {72, 5},  {73, 18},             // Home Up PgUp
      {75, 19}, {77, 4},                        // Left Right
      {79, 6},  {80, 24}, {81, 3},  {83, 7},    // End Down PgDn Del
  };
  for (const Entry& e : kTable) {
    if (e.scan_code == scan_code) return e.command;
  }
  return 0;
}

HostKey RecordingBackend::ReadKey() {
  // With no keys left the callback is skipped, so it sees only waits that a key will end.
  if (!extended_pending_ && on_wait && KeysLeft() > 0) on_wait();
  const HostKey key = VirtualBackend::ReadKey();
  const uint8_t code = key.code;
  ++keys_read_;
  if (extended_pending_) {
    extended_pending_ = false;
    last_command_ = CommandOfScanCode(code);
  } else if (code == 0) {
    // The previous command stands until the scan code arrives.
    extended_pending_ = true;
  } else {
    last_command_ = CommandOfKey(code);
  }
  return key;
}

int16_t FieldNoAfter(int16_t before, uint8_t command) {
  switch (command) {
    case 13:
    case 24:
    case 'Y':
    case 'y':
    case 'N':
    case 'n':
      // The sum is made in int and then narrowed, so 32767 goes to -32768.
      return static_cast<int16_t>(before + 1);
    case 5:
      return static_cast<int16_t>(before - 1);
    case 3:
      return 999;
    case 18:
      return -999;
    case 27:
      return 32767;
    default:
      return before;
  }
}

void StartConsole(RecordingBackend& backend) {
  ResetScreenModel();
  UseBackend(&backend);
  InitConsole();
  SetBreakCheck(false);
}

void FillScreenWithPattern() {
  SetTextColor(0x0E);
  SetTextBackground(1);
  ClearScreen();
  SetTextColor(7);
  SetTextBackground(0);
}

int FirstChangeOutside(const ScreenModel& before, int row, int first, int last) {
  // Compared a run of cells at a time: this runs after every return of an
  // editor, and cell by cell it would be most of a fuzz run's time.
  static_assert(sizeof(Cell) == 2);
  const Cell* now = Screen().cells.data();
  const Cell* old = before.cells.data();
  auto first_change = [&](int from, int to) {   // 0-based cell indexes, to excluded
    if (from >= to || std::memcmp(now + from, old + from, sizeof(Cell) * (to - from)) == 0) {
      return 0;
    }
    for (int i = from; i < to; ++i) {
      if (!(now[i] == old[i])) return i + 1;
    }
    return 0;
  };
  // Row 2, columns 5 to 7, gives row_start 80 and skips indexes 84 to 86; a change in column 8
  // returns 88.
  const int row_start = (row - 1) * kScreenColumns;
  const int skip_from = row_start + std::max(first, 1) - 1;
  const int skip_to = row_start + std::min(last, kScreenColumns);
  if (const int at = first_change(0, skip_from)) return at;
  // When last lies below first, the larger bound makes the skipped range empty, so no cell is
  // excused.
  return first_change(std::max(skip_to, skip_from), kScreenColumns * kScreenRows);
}
