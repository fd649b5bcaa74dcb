// The diffing renderer: the bytes it sends for the common updates, the
// colours, and that no character of the screen ever goes out as a control.
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:
  // A first full draw, so that later renders send only changes.
  std::string Start(TerminalTraits traits = {}) {
    renderer_.emplace(traits);
    return renderer_->Render(screen_, 80, 25);
  }
  std::string Render(int columns = 80, int rows = 25) {
    return renderer_->Render(screen_, columns, rows);
  }

  ScreenModel screen_;
  std::optional<TerminalRenderer> renderer_;
};

TEST_F(TerminalRendererTest, SendsOnlyWhatChangedInTheFewestBytes) {
  screen_.cursor_x = 10;
  screen_.cursor_y = 5;
  Start();
  EXPECT_EQ(Render(), "");   // nothing changed

  screen_.At(10, 5).ch = 'a';   // a character typed into a field
  screen_.cursor_x = 11;
  EXPECT_EQ(Render(), "a");

  screen_.cursor_x = 12;   // one cursor move right: the blank written again is shorter
  EXPECT_EQ(Render(), " ");
  screen_.cursor_x = 20;
  EXPECT_EQ(Render(), "\x1b[8C");
  screen_.cursor_x = 18;
  EXPECT_EQ(Render(), "\x1b[2D");
  screen_.cursor_y = 20;
  EXPECT_EQ(Render(), "\x1b[15B");
  screen_.cursor_x = 1;
  screen_.cursor_y = 2;
  EXPECT_EQ(Render(), "\x1b[2H");
  screen_.cursor_y = 3;
  EXPECT_EQ(Render(), "\n");
  screen_.cursor_x = 5;
  Render();
  screen_.cursor_x = 1;
  screen_.cursor_y = 4;
  EXPECT_EQ(Render(), "\r\n");
  screen_.cursor_x = 4;
  screen_.At(4, 4).ch = 'z';   // overtyped from the right: one step back
  screen_.cursor_x = 4;
  Render();
  screen_.cursor_x = 3;
  EXPECT_EQ(Render(), "\b");
  screen_.cursor_x = 30;
  screen_.cursor_y = 25;
  EXPECT_EQ(Render(), "\x1b[25;30H");

  screen_.cursor_x = 1;
  screen_.cursor_y = 6;
  Render();

  screen_.At(1, 6).ch = 'x';   // two cells apart in one colour: the gap is written again
  screen_.At(3, 6).ch = 'y';
  screen_.cursor_x = 4;
  EXPECT_EQ(Render(), "x y");
}

TEST_F(TerminalRendererTest, ErasesBlankRunsAndClearedScreensInColour) {
  for (Cell& cell : screen_.cells) cell.ch = '#';
  Start();
  for (Cell& cell : screen_.cells) cell = Cell{' ', MakeAttribute(7, 1, false)};
  screen_.cursor_x = 1;
  screen_.cursor_y = 1;
  EXPECT_EQ(Render(), "\x1b[44m\x1b[2J");

  for (int column = 1; column <= 80; ++column) screen_.At(column, 3).attribute = 0x07;
  const std::string row = Render();
  EXPECT_EQ(row, "\x1b[3H\x1b[40m\x1b[80X\x1b[H");

  TerminalTraits no_erase;
  no_erase.erase_in_color = false;
  Start(no_erase);
  for (int column = 1; column <= 80; ++column) screen_.At(column, 3).attribute = 0x27;
  EXPECT_EQ(Render(), "\x1b[3H\x1b[42m" + std::string(80, ' ') + "\x1b[H");
}

// A new screen over an old one: erasing everything and writing the new text
// beats blanking the old text cell by cell. After the terminal's contents
// are lost the same holds.
TEST_F(TerminalRendererTest, DrawsANewScreenOnAnErasedTerminalWhereThatIsShorter) {
  for (int row = 1; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) screen_.At(column, row).ch = '#';
  }
  Start();
  for (Cell& cell : screen_.cells) cell.ch = ' ';
  for (int i = 0; i < 5; ++i) screen_.At(5 + i, 10).ch = "Hello"[i];
  EXPECT_EQ(Render(), "\x1b[2J\x1b[10;5HHello\x1b[H");

  renderer_->Invalidate();
  EXPECT_EQ(Render(), "\x1b[0;37;40m\x1b[2J\x1b[10;5HHello\x1b[H");
}

TEST_F(TerminalRendererTest, MapsPcColoursToTheTerminal) {
  TerminalTraits sixteen, eight, direct, mono;
  eight.colors = 8;
  direct.direct_color = true;
  mono.colors = 2;
  struct Case {
    const char* what;
    TerminalTraits traits;
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {"blue on red", sixteen, MakeAttribute(1, 4, false), "\x1b[34;41m"},
      {"cyan on brown", sixteen, MakeAttribute(3, 6, false), "\x1b[36;43m"},
      {"bright yellow blinking", sixteen, MakeAttribute(14, 6, true), "\x1b[5;93;43m"},
      {"dark grey", sixteen, MakeAttribute(8, 0, false), "\x1b[90m"},
      {"bold for bright on 8 colours", eight, MakeAttribute(14, 0, false), "\x1b[1;33m"},
      {"the PC palette in direct colour", direct, MakeAttribute(6, 7, false),
       "\x1b[38;2;170;85;0;48;2;170;170;170m"},
      {"monochrome reverse", mono, MakeAttribute(0, 7, false), "\x1b[7m"},
      {"monochrome intense", mono, MakeAttribute(15, 0, false), "\x1b[1m"},
  };
  for (const Case& c : cases) {
    screen_ = ScreenModel{};
    Start(c.traits);
    screen_.At(1, 1) = Cell{'A', c.attribute};
    screen_.cursor_x = 2;
    EXPECT_EQ(Render(), std::string(c.sgr) + "A") << c.what;
  }
}

// Strips the escape sequences the renderer sends and checks that what is
// left holds no control: no C0 byte but CR and LF, no DEL, no C1 character.
void ExpectNoRawControls(const std::string& out) {
  size_t i = 0;
  while (i < out.size()) {
    const auto byte = static_cast<uint8_t>(out[i]);
    if (byte == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ(out[i + 1], '[') << "at " << i;
      i += 2;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7e)) ++i;
      ++i;
      continue;
    }
    ASSERT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n')
        << "byte " << int(byte) << " at " << i;
    ASSERT_NE(byte, 0x7f);
    if (byte == 0xc2 && i + 1 < out.size()) {
      ASSERT_GE(static_cast<uint8_t>(out[i + 1]), 0xa0) << "a C1 control at " << i;
    }
    ++i;
  }
}

TEST_F(TerminalRendererTest, EveryPcCodeGoesOutAsAGlyph) {
  Start();
  for (int code = 0; code < 256; ++code) {
    screen_.cells[static_cast<size_t>(code)] = Cell{static_cast<uint8_t>(code), 0x07};
  }
  const std::string out = Render();
  ExpectNoRawControls(out);
  EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);   // code 27 as a left arrow

  TerminalTraits ascii;
  ascii.utf8 = false;
  Start(ascii);
  for (int code = 0; code < 256; ++code) {
    screen_.cells[static_cast<size_t>(code)] = Cell{static_cast<uint8_t>(255 - code), 0x07};
  }
  const std::string plain = Render();
  ExpectNoRawControls(plain);
  for (char c : plain) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
}

TEST_F(TerminalRendererTest, AsksForALargerWindowAndComesBack) {
  for (Cell& cell : screen_.cells) cell.ch = '#';
  Start();
  const std::string small = Render(60, 20);
  EXPECT_NE(small.find("Please enlarge the window to 80x24."), std::string::npos);
  EXPECT_EQ(Render(60, 20), "");
  const std::string tiny = Render(10, 3);
  EXPECT_NE(tiny.find("enlarge"), std::string::npos);
  EXPECT_EQ(tiny.find("window"), std::string::npos);   // row 4: off a 3-row terminal
  const std::string back = Render(80, 24);
  EXPECT_GT(back.size(), 1900u);                        // everything drawn again
  EXPECT_EQ(back.find("\x1b[25"), std::string::npos);   // row 25 is not on a 24-row terminal
}

}   // namespace
