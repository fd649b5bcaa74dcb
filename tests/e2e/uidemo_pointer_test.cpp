// Clicks in the real uidemo on a pseudo-terminal: mouse reports turned on
// where the terminal has them, a click read as the keys it stands for, and
// the reports turned off again on every way out.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

const std::vector<std::string> kUidemo = {UIDEMO_PATH};
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// What a terminal sends for a click of the main button on a cell.
std::string ClickBytes(int column, int row) {
  const std::string cell = std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

// Whether the program's output leaves mouse reports on.
bool MouseReportsOn(const std::string& output) {
  const size_t on = output.rfind(kMouseOn);
  const size_t off = output.rfind(kMouseOff);
  return on != std::string::npos && (off == std::string::npos || on > off);
}

class UidemoPointer : public ::testing::Test {
 protected:
  static void ToTheMenu(PtySession& session) {
    ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR")) << session.ScreenText();
    session.Type(ClickBytes(30, 24));   // the pause's words: Space
    ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
    session.Settle();
  }

  ScratchDirectory dir_;
};

TEST_F(UidemoPointer, ClicksChooseFromTheMenuAndAnswerTheQuitQuestion) {
  PtySession session(kUidemo);
  ToTheMenu(session);
  EXPECT_TRUE(MouseReportsOn(session.Output()));
  session.Type(ClickBytes(40, 13));   // 3    Data entry and display demo for Dates
  ASSERT_TRUE(session.WaitForText("Enter two dates")) << session.ScreenText();
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
  session.Settle();
  // A drag selects nothing and types nothing.
  session.Type("\x1b[<0;30;8M\x1b[<0;40;8m");
  session.Settle();
  EXPECT_NE(session.ScreenText().find("MAIN MENU"), std::string::npos) << session.ScreenText();
  session.Type(ClickBytes(27, 17));   // ESC  Exit the program
  ASSERT_TRUE(session.WaitForText("QUIT NOW? (Y/N)")) << session.ScreenText();
  session.Type(ClickBytes(37, 21));   // the Y of (Y/N)
  ASSERT_TRUE(session.WaitForText("The Brimcott Software team")) << session.ScreenText();
  const std::optional<int> status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(MouseReportsOn(session.Output()));
}

// A signal that ends the program, and a stop, give the terminal back with
// the reports off; a continue turns them on again.
TEST_F(UidemoPointer, EveryWayOutTurnsTheReportsOff) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    PtySession session(kUidemo);
    ToTheMenu(session);
    session.Signal(signal_number);
    ASSERT_TRUE(session.WaitExit().has_value());
    session.Settle();
    EXPECT_FALSE(MouseReportsOn(session.Output()));
  }
  PtySession session(kUidemo);
  ToTheMenu(session);
  session.Signal(SIGTSTP);
  session.Settle(200, 3000);
  EXPECT_FALSE(MouseReportsOn(session.Output()));
  session.Signal(SIGCONT);
  session.Settle(200, 3000);
  EXPECT_TRUE(MouseReportsOn(session.Output()));
  session.Type(ClickBytes(30, 8));   // 1    Display instructions
  EXPECT_TRUE(session.WaitForText("COMMAND")) << session.ScreenText();
}

// A terminal whose description has no mouse gets no mouse strings.
TEST_F(UidemoPointer, ATerminalWithoutMouseReportsIsNotAskedForThem) {
  PtySession session(kUidemo, PtyOptions{80, 25, {"TERM=vt100"}});
  ASSERT_TRUE(session.WaitForText("PRESS SPACE BAR")) << session.ScreenText();
  session.Type(" ");
  ASSERT_TRUE(session.WaitForText("MAIN MENU")) << session.ScreenText();
  session.Type("\x1b");
  ASSERT_TRUE(session.WaitForText("QUIT NOW?")) << session.ScreenText();
  session.Type("y");
  ASSERT_TRUE(session.WaitExit().has_value());
  EXPECT_EQ(session.Output().find("\x1b[?1000"), std::string::npos);
  EXPECT_EQ(session.Output().find("\x1b[?1006"), std::string::npos);
}

}   // namespace
