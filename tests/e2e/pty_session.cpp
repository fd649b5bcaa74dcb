/*
 * Runs a program on a pseudo-terminal and keeps a libvterm emulator in step with what it prints.
 * Pump is the one place that reads the master side: it adds the bytes to output_ and feeds them to
 * the emulator, whose callbacks update the cursor, bell and scroll state. Screen and colour
 * queries look only at the emulator, so they show the state as of the last Pump. status_ is set
 * once the child has been reaped, and from then on its pid is neither signalled nor waited for
 * here.
 */
#include "tests/e2e/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <stdexcept>

#include "console/cp437.h"
#include "tests/e2e/pty_spawn.h"
#include "tests/support/vterm_pc_color.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}   // namespace

// libvterm takes plain function pointers, so these are static and get their session back from the
// user pointer given at registration.
struct PtySessionCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) session->alternate_screen_ = value->boolean;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<PtySession*>(user)->scrolled_lines_;
    return 1;
  }
  // The emulator's answers (to queries a program sends) go back as input,
  // as a real terminal's would.
  static void Reply(const char* bytes, size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    (void)!write(session->master_, bytes, length);
  }
};

namespace {
const VTermScreenCallbacks kCallbacks = {
    nullptr,                            // damage
    nullptr,                            // moverect
    nullptr,                            // movecursor
    PtySessionCallbacks::SetTermProp,   // settermprop
    PtySessionCallbacks::Bell,          // bell
    nullptr,                            // resize
    PtySessionCallbacks::PushLine,      // sb_pushline
    nullptr,                            // sb_popline
};
}   // namespace

PtySession::PtySession(const std::vector<std::string>& argv, PtyOptions options)
    : columns_(options.columns),
      rows_(options.rows),
      answers_keyboard_question_(options.answers_keyboard_question) {
  if (argv.empty()) throw std::invalid_argument("PtySession: no program");
  if (!OpenPty(columns_, rows_, master_, slave_)) {
    throw std::runtime_error("PtySession: openpty failed");
  }
  tcgetattr(slave_, &modes_before_);

  // The caller's entries first: a name given there replaces the default.
  // The program's time zone is the test's own, so that both see one local
  // date whatever TZ the test runs under.
  std::vector<std::string> defaults = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                       "HOME=/tmp"};
  if (const char* zone = std::getenv("TZ"); zone != nullptr)
    defaults.push_back(std::string("TZ=") + zone);
  std::vector<std::string> environment = options.environment;
  for (const std::string& fixed : defaults) {
    const std::string name = fixed.substr(0, fixed.find('='));
    bool given = false;
    // Matching up to and including the '=' keeps names apart: a given TERM=vt100 drops the default
    // TERM, while TERMINFO=/x does not.
    for (const std::string& e : options.environment) given |= e.rfind(name + "=", 0) == 0;
    if (!given) environment.push_back(fixed);
  }

  if (!options.typed_before_start.empty() &&
      write(master_, options.typed_before_start.data(), options.typed_before_start.size()) !=
          static_cast<ssize_t>(options.typed_before_start.size())) {
    throw std::runtime_error("PtySession: typing before the start failed");
  }

  if (!options.printed_before_start.empty() &&
      write(slave_, options.printed_before_start.data(), options.printed_before_start.size()) !=
          static_cast<ssize_t>(options.printed_before_start.size())) {
    throw std::runtime_error("PtySession: printing before the start failed");
  }

  pid_ = SpawnOnPty(slave_, argv, environment, [&options] {
    const rlimit no_core{0, 0};   // the fatal-signal tests must not leave core files
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.in_child) options.in_child();
  });
  if (pid_ < 0) throw std::runtime_error("PtySession: fork failed");

  // Output printed up to now waits in the pseudo-terminal until the first Pump, so the emulator
  // can be made this late. libvterm takes rows before columns.
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PtySessionCallbacks::Reply, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Without this the emulator has no alternate buffer, and AlternateScreen() would stay false even
  // for a program that switches.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // Once reaped, the pid may belong to another process, so only a child without a status is
  // killed; waiting for it leaves no zombie.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// The master side may take only part of the bytes, so the rest goes out in further rounds; an
// error other than a full or interrupted write drops it without a report.
void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      Pump(10);   // the program may be waiting for us to read first
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtySession::Pump(int timeout_ms) {
  // After HangUp the descriptor is -1, which poll ignores: the call waits out its timeout and
  // returns false.
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0 || !(fd.revents & POLLIN)) return false;
  char bytes[4096];
  bool got = false;
  // Reads until nothing is left, which relies on the master side being non-blocking; otherwise the
  // last read would hang.
  for (;;) {
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) break;
    output_.append(bytes, static_cast<size_t>(n));
    vterm_input_write(vterm_, bytes, static_cast<size_t>(n));
    got = true;
  }
  vterm_screen_flush_damage(screen_);
  if (answers_keyboard_question_) {
    // The count runs over all output so far, so a question split between two reads is still found.
    // With two asked and one answered, one reply goes out.
    for (size_t asked = CountInOutput("\x1b[?u"); questions_answered_ < asked;
         ++questions_answered_) {
      Type("\x1b[?0u");
    }
  }
  return got;
}

// Matches do not overlap: "aa" occurs once in "aaa". The bytes must not be empty, since the search
// advances by their length.
size_t PtySession::CountInOutput(std::string_view bytes) const {
  size_t count = 0;
  for (size_t at = output_.find(bytes); at != std::string::npos;
       at = output_.find(bytes, at + bytes.size())) {
    ++count;
  }
  return count;
}

std::string PtySession::NextReaderGets(std::string_view typed) {
  Type(typed);
  std::string got;
  pollfd fd{slave_, POLLIN, 0};
  if (poll(&fd, 1, 2000) > 0 && (fd.revents & POLLIN) != 0) {
    char bytes[256];
    const ssize_t n = read(slave_, bytes, sizeof bytes);
    if (n > 0) got.assign(bytes, static_cast<size_t>(n));
  }
  return got;
}

bool PtySession::Settle(int quiet_ms, int max_ms) {
  const int64_t end = NowMs() + max_ms;
  int64_t last = NowMs();
  for (;;) {
    const int64_t now = NowMs();
    if (now - last >= quiet_ms) return true;
    if (now >= end) return false;
    // Waits for the end of the quiet time or the deadline, whichever is nearer: with last 1000,
    // quiet_ms 100, end 1080 and now 1030, at most 50 ms. New bytes restart the quiet time.
    if (Pump(static_cast<int>(std::min(last + quiet_ms, end) - now))) last = NowMs();
  }
}

bool PtySession::WaitForText(std::string_view text, int max_ms) {
  const int64_t end = NowMs() + max_ms;
  for (;;) {
    // Checked before the deadline, so text already there is found even with max_ms 0. Text that
    // wraps onto the next row does not match, as a line end stands between the rows.
    if (ScreenText().find(text) != std::string::npos) return true;
    const int64_t left = end - NowMs();
    if (left <= 0) return false;
    Pump(static_cast<int>(std::min<int64_t>(left, 50)));
  }
}

// A non-ASCII character takes several bytes, so an offset into the result equals a column only
// while the cells before it are ASCII.
std::string PtySession::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(cell.chars[i], text);
    }
  }
  return text;
}

std::string PtySession::RowPcText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    const char32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    char code = '?';
    if (ch >= 32 && ch < 127) {
      code = static_cast<char>(ch);
    } else {
      // Printable ASCII was handled above, so only the other codes are searched, and the first
      // match wins: U+2500 becomes 0xC4. One byte per cell keeps offsets in step with columns.
      for (int pc = 0; pc < 256; ++pc) {
        if ((pc < 32 || pc >= 127) && UnicodeOfPc(static_cast<uint8_t>(pc)) == ch) {
          code = static_cast<char>(pc);
          break;
        }
      }
    }
    text.push_back(code);
  }
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

CellColors PtySession::ColorsAt(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellColors colors{vterm_pc::PcColorOf(cell.fg, true), vterm_pc::PcColorOf(cell.bg, false),
                    cell.attrs.blink != 0, cell.attrs.bold != 0, cell.attrs.reverse != 0};
  // Text colour 6 in bold becomes 14; 8 to 15 and the negative markers stay as they are.
  if (colors.bold && colors.text >= 0 && colors.text < 8) colors.text += 8;   // bold as bright
  return colors;
}

bool PtySession::BracketedPaste() const {
  const size_t on = output_.rfind("\x1b[?2004h");
  const size_t off = output_.rfind("\x1b[?2004l");
  // When the mode was never switched off, rfind gives npos, the largest size_t, so that case needs
  // its own test before on > off.
  return on != std::string::npos && (off == std::string::npos || on > off);
}

int PtySession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

void PtySession::Resize(int columns, int rows) {
  // Output meant for the old size is read first, and the emulator is resized before the program
  // hears of it, so the redraw meets an emulator of the new size.
  Settle(20, 1000);
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  ResizePty(master_, columns, rows);
}

void PtySession::PrintAfter(std::string_view bytes) {
  (void)!write(slave_, bytes.data(), bytes.size());
}

size_t PtySession::FillOutput() {
  const char* name = ptsname(master_);
  // Non-blocking mode belongs to the open file, so a fresh open keeps it away from slave_ and
  // whatever was duplicated from it. O_NOCTTY keeps the terminal from becoming the test's own.
  const int extra = name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (extra < 0) return 0;
  // Small writes: the terminal driver keeps a few small buffers in reserve
  // that only writes this small may use. The far side goes on taking data
  // for a moment after a write is refused, so keep on until a whole round
  // is refused.
  const char nuls[64] = {};
  size_t total = 0;
  // Starts at 1 only to enter the loop. Rounds of 4096, 64 and 0 bytes would end it with a total
  // of 4160.
  for (size_t round = 1; round > 0;) {
    round = 0;
    for (ssize_t n; (n = write(extra, nuls, sizeof nuls)) > 0;) round += static_cast<size_t>(n);
    total += round;
    usleep(20000);
  }
  close(extra);
  return total;
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

void PtySession::Signal(int signal_number) {
  if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

std::optional<int> PtySession::WaitExit(int max_ms) {
  const int64_t end = NowMs() + max_ms;
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    if (NowMs() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      // The killed program's status is kept too, so the destructor leaves it alone, and a later
      // call returns this status instead of nothing.
      status_ = status;
      Settle(20, 500);
      return std::nullopt;
    }
    // Reading goes on during the wait, as a program blocked on a full terminal could never end.
    Pump(10);
  }
  Settle(20, 1000);
  return status_;
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}
