/*
 * Runs a program on a pseudo-terminal and plays the terminal for it. All output comes in through
 * Pump, which times and counts it, keeps a copy in recent_ and feeds it to libvterm; the reading
 * and waiting methods are loops around Pump. Keys go out through the same master descriptor,
 * either directly from Type or spelled by libvterm and written by Reply. ScreenText, Contains and
 * Snap read nothing themselves, so they show the screen only as of the last Pump.
 */
#include "pty_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "tests/e2e/pty_spawn.h"

int64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

namespace {

// The top byte tells the kinds apart: index 1 packs to 0x3000001, RGB (0,0,1) to 1. The defaults
// are tested first because libvterm flags them on top of an ordinary RGB or indexed colour.
uint32_t Pack(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return 0x1000000;
  if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0x2000000;
  if (VTERM_COLOR_IS_INDEXED(&c)) return 0x3000000u | c.indexed.idx;
  return (static_cast<uint32_t>(c.rgb.red) << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

void Reply(const char* bytes, size_t length, void* user) {
  (void)!write(*static_cast<int*>(user), bytes, length);
}

}   // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, const std::string& cwd,
                       int columns, int rows)
    : columns_(columns), rows_(rows) {
  int slave = -1;
  if (!OpenPty(columns, rows, master_, slave)) throw std::runtime_error("openpty failed");
  // Closed by exec: its end of file marks the moment the program starts.
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_ = SpawnOnPty(slave, argv, environment, [&cwd] {
    if (chdir(cwd.c_str()) != 0) _exit(126);
  });
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // While the parent holds a write end, the read below could never see end of file.
  close(exec_pipe[1]);
  close(slave);
  char byte;
  // Returns 0 once the child's copy closes, at exec or at an early _exit; only an interrupted read
  // is repeated.
  while (read(exec_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  exec_us_ = NowUs();
  close(exec_pipe[0]);

  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  // libvterm keeps the address of master_, so the object must stay where it is; the deleted copy
  // operations see to that.
  vterm_output_set_callback(vterm_, Reply, &master_);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

PtyProgram::~PtyProgram() {
  // Once WaitExit has reaped the child, its pid may belong to another process and must not be
  // signalled.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // This frees screen_ too, which belongs to vterm_.
  vterm_free(vterm_);
  close(master_);
}

void PtyProgram::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      // The program may be stuck writing output nobody reads, and so not take its input; draining
      // it lets both go on.
      Pump(1, nullptr);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyProgram::PressKey(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    VTermKey key;
  } kKeys[] = {{"Left", VTERM_KEY_LEFT}, {"Right", VTERM_KEY_RIGHT}, {"Home", VTERM_KEY_HOME},
               {"End", VTERM_KEY_END},   {"Up", VTERM_KEY_UP},       {"Down", VTERM_KEY_DOWN}};
  for (const auto& k : kKeys) {
    if (k.name == name) {
      // The spelling depends on modes set by output already pumped: Left is ESC [ D, or ESC O D in
      // application cursor mode.
      vterm_keyboard_key(vterm_, k.key, VTERM_MOD_NONE);   // the reply goes to the program
      return;
    }
  }
  throw std::invalid_argument("unknown key name");
}

size_t PtyProgram::Pump(int timeout_us, int64_t* when_us) {
  pollfd fd{master_, POLLIN, 0};
  const timespec wait{timeout_us / 1000000, (timeout_us % 1000000) * 1000L};
  if (ppoll(&fd, 1, &wait, nullptr) <= 0 || !(fd.revents & POLLIN)) return 0;
  // Taken before reading and parsing, so the emulator's own work is not counted as the program's.
  last_byte_us_ = NowUs();
  if (when_us) *when_us = last_byte_us_;
  char bytes[65536];
  size_t got = 0;
  // Drains until read finds nothing more, which needs a non-blocking master_.
  for (;;) {
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    recent_.append(bytes, static_cast<size_t>(n));
    vterm_input_write(vterm_, bytes, static_cast<size_t>(n));
  }
  total_ += got;
  return got;
}

size_t PtyProgram::ReadUntilQuiet(int64_t first_us, int64_t quiet_us, int64_t* last_us) {
  size_t total = 0;
  int64_t last = 0;
  int64_t when = 0;
  int64_t wait = first_us;
  for (;;) {
    // With first_us 1000000 and quiet_us 30000, output at 4 ms and 10 ms ends the loop at about 40
    // ms and gives 10 ms as the last time.
    const size_t n = Pump(static_cast<int>(wait), &when);
    if (n == 0) break;
    total += n;
    last = when;
    wait = quiet_us;
  }
  if (last_us) *last_us = last;
  return total;
}

size_t PtyProgram::ReadPending() {
  size_t total = 0;
  for (size_t n; (n = Pump(0, nullptr)) > 0;) total += n;
  return total;
}

int64_t PtyProgram::WaitForText(std::string_view text, int64_t max_us) {
  const int64_t end = NowUs() + max_us;
  for (;;) {
    // Checked before the deadline, so text already shown is found at once and the last bytes
    // pumped still count.
    if (Contains(text)) return NowUs();
    const int64_t left = end - NowUs();
    if (left <= 0) return -1;
    // Slices of at most a second keep the wait within an int.
    Pump(static_cast<int>(std::min<int64_t>(left, 1000000)), nullptr);
  }
}

std::string PtyProgram::ScreenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      // One byte per cell keeps columns aligned; a non-ASCII character can only be matched as '?'.
      text.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    }
    text.push_back('\n');
  }
  return text;
}

bool PtyProgram::Contains(std::string_view text) const {
  return ScreenText().find(text) != std::string::npos;
}

Snapshot PtyProgram::Snap() const {
  Snapshot s;
  s.cells.reserve(static_cast<size_t>(rows_ * columns_));
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      ShownCell c;
      c.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      c.fg = Pack(cell.fg);
      c.bg = Pack(cell.bg);
      // Underline is a two-bit style in libvterm and takes bits 1 and 2, hence blink at bit 3.
      c.attrs =
          static_cast<uint8_t>(cell.attrs.bold | cell.attrs.underline << 1 | cell.attrs.blink << 3 |
                               cell.attrs.reverse << 4 | cell.attrs.italic << 5);
      // Makes blanks that look alike compare equal: a red space and a white one on the same
      // background are no change.
      if (c.ch == ' ' && !cell.attrs.underline && !cell.attrs.reverse) {
        c.fg = kAnyColour;
        c.attrs &= static_cast<uint8_t>(~kShownOnlyOnText);
      }
      s.cells.push_back(c);
    }
  }
  VTermState* state = vterm_obtain_state(vterm_);
  auto pen_attribute = [state](VTermAttr attribute) {
    VTermValue value{};
    vterm_state_get_penattr(state, attribute, &value);
    return value;
  };
  s.pen.fg = Pack(pen_attribute(VTERM_ATTR_FOREGROUND).color);
  s.pen.bg = Pack(pen_attribute(VTERM_ATTR_BACKGROUND).color);
  s.pen.attrs = static_cast<uint8_t>(pen_attribute(VTERM_ATTR_BOLD).boolean |
                                     (pen_attribute(VTERM_ATTR_UNDERLINE).number != 0) << 1 |
                                     pen_attribute(VTERM_ATTR_BLINK).boolean << 3 |
                                     pen_attribute(VTERM_ATTR_REVERSE).boolean << 4 |
                                     pen_attribute(VTERM_ATTR_ITALIC).boolean << 5);
  VTermPos pos{};
  vterm_state_get_cursorpos(state, &pos);
  s.cursor_column = pos.col + 1;
  s.cursor_row = pos.row + 1;
  return s;
}

int64_t PtyProgram::CpuNs() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
  long long ns = -1;
  // The first field is the time on the CPU; after the child is reaped the file is gone and the
  // result is -1.
  return in >> ns ? ns : -1;
}

void PtyProgram::Resize(int columns, int rows) {
  // ScreenText and Snap loop over these, so they must change together with the emulator's size.
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  ResizePty(master_, columns, rows);
}

bool PtyProgram::WaitExit(int64_t max_us, rusage* usage) {
  const int64_t end = NowUs() + max_us;
  for (;;) {
    int status = 0;
    const pid_t done = wait4(pid_, &status, WNOHANG, usage);
    if (done == pid_) {
      ended_ = true;
      return true;
    }
    if (NowUs() >= end) break;
    // Keeps the output flowing, since a program blocked on a full terminal could not exit.
    Pump(5000, nullptr);
  }
  kill(pid_, SIGKILL);
  // Blocks until the killed child is reaped, so `usage` is filled here as well.
  wait4(pid_, nullptr, 0, usage);
  ended_ = true;
  return false;
}
