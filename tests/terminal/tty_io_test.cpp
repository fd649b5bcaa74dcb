// The restore string written to a terminal that is stuck: whatever part of
// it the terminal takes at first, the terminal reads the whole of it next.
#include "terminal/tty_io.h"

#include <errno.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace quarnelbrook::detail;

namespace {

// A terminal that reads nothing: its queue holds the start of an update
// and has room for `room` bytes more; once its queue is discarded it has
// room for everything, or, when `frozen`, for nothing at all.
struct StuckTerminal {
  std::string queued;
  size_t room = 0;
  bool frozen = false;
  int discards = 0;
};
StuckTerminal terminal;

ssize_t TakeWhatFits(int, const void* data, size_t size) {
  const size_t n = std::min(size, terminal.room);
  if (n == 0) {
    errno = EAGAIN;
    return -1;
  }
  terminal.queued.append(static_cast<const char*>(data), n);
  terminal.room -= n;
  return static_cast<ssize_t>(n);
}
int DiscardQueue(int) {
  terminal.queued.clear();
  terminal.room = terminal.frozen ? 0 : 1 << 16;
  ++terminal.discards;
  return 0;
}
int NoWait(int, int) {
  return 0;
}
constexpr TerminalOutputCalls kStuckOutput{TakeWhatFits, DiscardQueue, NoWait};

TEST(TtyIoTest, AStuckTerminalReadsTheWholeRestoreStringNext) {
  const std::string update = "\x1b[12;4";   // cut off inside a cursor move
  const std::string restore = "\r\n\x1b[J\x1b[0m\x1b[?7h\x1b[?25h\x1b[?2004l";
  struct Case {
    const char* what;
    size_t room;
    bool discarded;   // else the string went in behind the update at once
  };
  const Case kCases[] = {
      {"no room", 0, true},
      {"room for one byte", 1, true},
      {"room for half of it", restore.size() / 2, true},
      {"room for all but its last byte", restore.size() - 1, true},
      {"room for all of it", restore.size(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    terminal = {update, c.room, false, 0};
    WriteWithin(1, restore.data(), restore.size(), 50, kStuckOutput);
    EXPECT_EQ(terminal.queued, c.discarded ? restore : update + restore);
    EXPECT_EQ(terminal.discards, c.discarded ? 1 : 0);
  }
}

// A terminal that takes nothing, even with its queue discarded, is given
// up on: the call returns, and the queue is discarded once.
TEST(TtyIoTest, ATerminalThatTakesNothingIsGivenUpOn) {
  terminal = {"\x1b[1", 0, true, 0};
  WriteWithin(1, "\x1b[0m", 4, 20, kStuckOutput);
  EXPECT_EQ(terminal.queued, "");
  EXPECT_EQ(terminal.discards, 1);
}

}   // namespace
