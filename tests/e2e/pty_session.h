// Runs a program in a pseudo-terminal and reads its screen back through a
// terminal emulator (libvterm): row texts, cell colours as PC colour
// numbers, the cursor, the terminal modes and the exit status. Every wait is
// bounded; a program still running when the session ends is killed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/wait_status.h"

struct VTerm;
struct VTermScreen;

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> environment;   // "NAME=value" entries added to the fixed ones
  // Keys typed before the program starts, while the terminal is still in
  // the modes it had before (line mode, echo on).
  std::string typed_before_start = {};
  // Output on the terminal before the program starts, as a shell's would
  // be ("\n" ends a line).
  std::string printed_before_start = {};
  // Runs in the program's process just before it starts, for what it is to
  // inherit (a signal ignored, a limit); it may not allocate.
  std::function<void()> in_child = {};
  // Answers the question about the progressive keyboard protocol, each
  // time it is asked, as a terminal that has it does.
  bool answers_keyboard_question = false;
};

// A cell's colours as PC colour numbers (text 0-15, background 0-15), or -1
// for the terminal's default colour and -2 for one outside the PC's set.
struct CellColors {
  int text;
  int background;
  bool blink;
  bool bold;
  bool reverse;
};

class PtySession {
 public:
  // Starts argv[0] with TERM=xterm-256color and a UTF-8 locale in a
  // terminal of the given size, set before the program starts.
  explicit PtySession(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writes bytes as typed keys.
  void Type(std::string_view bytes);

  // Reads output until none has come for `quiet_ms`; false when output was
  // still coming after `max_ms`.
  bool Settle(int quiet_ms = 100, int max_ms = 5000);

  // Reads output until `text` is on the screen; false after `max_ms`.
  bool WaitForText(std::string_view text, int max_ms = 5000);

  // Row 1.. of the emulated screen as UTF-8, one character per cell.
  std::string RowText(int row) const;
  // The same row as PC codes (code page 437); '?' where there is none.
  std::string RowPcText(int row) const;
  // Every row, joined with line ends: for failure messages.
  std::string ScreenText() const;
  CellColors ColorsAt(int column, int row) const;

  int Rows() const { return rows_; }
  int CursorColumn() const;   // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AlternateScreen() const { return alternate_screen_; }
  // Whether the program's output left bracketed paste mode on.
  bool BracketedPaste() const;
  int Bells() const { return bells_; }
  // Lines that scrolled off the top of the emulated screen.
  int ScrolledLines() const { return scrolled_lines_; }
  // Everything the program wrote so far.
  const std::string& Output() const { return output_; }

  // What the next program to read the terminal gets once this one has
  // ended: `typed` is typed (a line), and what a read then returns.
  std::string NextReaderGets(std::string_view typed);

  // How often `bytes` occur in the program's output.
  size_t CountInOutput(std::string_view bytes) const;

  // Changes the terminal size; the program gets SIGWINCH.
  void Resize(int columns, int rows);

  // Writes bytes to the terminal from the far side, as if another program
  // printed them (e.g. a shell after the program has ended).
  void PrintAfter(std::string_view bytes);

  // Writes to the terminal from the far side, without waiting, until it
  // takes no more: a terminal that reads nothing, with every output buffer
  // of the pseudo-terminal full, the spare ones too. Returns the bytes taken
  // (NULs, which a terminal ignores).
  size_t FillOutput();

  void Signal(int signal_number);
  // Closes the terminal's far side, as when a terminal window is closed.
  void HangUp();
  pid_t Pid() const { return pid_; }

  // Waits for the program to end and returns its wait status; nothing (and
  // the program is killed) when it has not ended after `max_ms`.
  std::optional<int> WaitExit(int max_ms = 5000);

  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& ModesBefore() const { return modes_before_; }

 private:
  bool Pump(int timeout_ms);   // reads once; true when bytes came

  int master_ = -1;
  int slave_ = -1;   // kept open so the modes stay readable after the program ends
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios modes_before_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  std::string output_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int bells_ = 0;
  int scrolled_lines_ = 0;
  bool answers_keyboard_question_ = false;
  size_t questions_answered_ = 0;

  friend struct PtySessionCallbacks;
};
