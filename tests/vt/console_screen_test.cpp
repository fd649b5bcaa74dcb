// The console's operations carried to a terminal: each step's model, as the
// backend is shown it, rendered and fed to a terminal emulator (libvterm),
// which must then show that model exactly. The renderer visits only the
// rows the console marked changed, so an operation that changes rows
// without marking them leaves their old text on a real terminal.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "tests/support/console_fixture.h"
#include "tests/support/vterm_screen.h"
#include "vt/terminal_renderer.h"

namespace {

class ConsoleScreenTest : public ConsoleTest {
 protected:
  // The screen as it is shown now, rendered to the terminal, which must show it.
  void ExpectShown(const char* step) {
    SCOPED_TRACE(step);
    const ScreenModel& shown = Shown();
    terminal_.Feed(renderer_.Render(shown, kScreenColumns, kScreenRows));
    EXPECT_TRUE(vterm_pc::ShowsExactly(terminal_, shown, kScreenColumns, kScreenRows));
  }

  // Text on every row, shown.
  void FillRows(char first) {
    for (int row = 1; row <= kScreenRows; ++row) {
      GotoXY(1, static_cast<uint8_t>(row));
      WriteText(std::string(60, static_cast<char>(first + row % 20)));
    }
    ExpectShown("every row written");
  }

  TerminalRenderer renderer_{TerminalTraits{}};
  vterm_pc::Emulator terminal_{kScreenColumns, kScreenRows};
};

TEST_F(ConsoleScreenTest, EveryOperationThatChangesRowsReachesTheTerminal) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case kCases[] = {
      {"the screen cleared", [] { ClearScreen(); }},
      {"the screen cleared in another colour",
       [] {
         SetTextBackground(1);
         ClearScreen();
       }},
      {"a line feed on row 25 scrolls",
       [] {
         GotoXY(1, 25);
         WriteLine();
       }},
      {"text wrapping past row 25 scrolls",
       [] {
         GotoXY(70, 25);
         WriteText(std::string(20, '*'));
       }},
      {"most rows rewritten, the rest left as they were",
       [] {
         for (int row = 1; row <= 20; ++row) {
           GotoXY(1, static_cast<uint8_t>(row));
           WriteText(std::string(80, '#'));
         }
       }},
      // Much changed: the renderer erases the whole screen and draws again
      // the rows it had not changed, row 25 among them.
      {"every row but the last blanked in another colour",
       [] {
         SetTextBackground(1);
         for (int row = 1; row <= 24; ++row) {
           GotoXY(1, static_cast<uint8_t>(row));
           ClearEol();
         }
         SetTextBackground(0);
       }},
      {"the end of a row blanked",
       [] {
         GotoXY(10, 7);
         ClearEol();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FillRows('a');
    c.change();
    ExpectShown("after the change");
    FillRows('A');   // and the screen after it still follows
  }
}

}   // namespace
