// A program in a pseudo-terminal, seen from the far side: the bytes it
// writes, counted and timed, and the screen they make, read back through a
// terminal emulator (libvterm). For the session benchmark only.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

int64_t NowUs();

// One cell as the emulator shows it: enough to tell whether it changed.
// The text colour of a blank that shows none (no underline, no reverse):
// any text colour shows it alike.
constexpr uint32_t kAnyColour = 0xFFFFFFFF;
constexpr uint8_t kShownOnlyOnText = 1 | 32;   // bold and italic

struct ShownCell {
  uint32_t ch = ' ';
  uint32_t fg = 0, bg = 0;   // packed colours
  uint8_t attrs = 0;         // bold, underline, blink, reverse, ...
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct Snapshot {
  std::vector<ShownCell> cells;   // row-major, columns x rows
  int cursor_column = 1;          // 1-based
  int cursor_row = 1;
  ShownCell pen;   // the colours the next character gets
};

class PtyProgram {
 public:
  // Starts argv in a columns x rows terminal with `environment` as its whole
  // environment, in directory `cwd`. Marks the moment of exec.
  PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& cwd, int columns = 80, int rows = 25);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Microseconds since the epoch of NowUs when exec replaced the child.
  int64_t ExecUs() const { return exec_us_; }

  void Type(std::string_view bytes);
  // A named key as the emulated terminal sends it in its current modes:
  // "Left", "Right", "Home", "End", "Up", "Down".
  void PressKey(std::string_view name);

  // Reads until `quiet_us` pass with no byte, waiting at most `first_us`
  // for the first one. Returns the bytes read; `last_us` gets the time of
  // the last read that brought bytes (0 if none came).
  size_t ReadUntilQuiet(int64_t first_us, int64_t quiet_us, int64_t* last_us = nullptr);

  // Reads until `text` is on the screen; the time it appeared, or -1 after
  // `max_us`.
  int64_t WaitForText(std::string_view text, int64_t max_us);

  // Bytes already waiting, read without blocking.
  size_t ReadPending();

  bool Contains(std::string_view text) const;
  std::string ScreenText() const;
  Snapshot Snap() const;

  void Resize(int columns, int rows);

  // Waits for the end; false if it had to be killed. `usage` gets the
  // child's resource use (peak memory).
  bool WaitExit(int64_t max_us, rusage* usage);

  size_t TotalBytes() const { return total_; }
  // The time the program has run on a CPU so far, in its own code and the
  // kernel's, in nanoseconds (the scheduler's count); -1 where not known.
  int64_t CpuNs() const;
  // When the last bytes so far were read.
  int64_t LastByteUs() const { return last_byte_us_; }
  // The bytes read since the last call.
  std::string TakeRecent() { return std::exchange(recent_, {}); }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  size_t Pump(int timeout_us, int64_t* when_us);

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int64_t exec_us_ = 0;
  int columns_, rows_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  size_t total_ = 0;
  std::string recent_;
  int64_t last_byte_us_ = 0;
};
