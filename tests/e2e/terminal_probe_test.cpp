// The console on a real (pseudo-)terminal, driven through the probe program:
// colours, glyphs, keys, sizes, and the terminal put back on every way out.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "tests/e2e/pty_session.h"

using namespace std::string_literals;

namespace {

constexpr int kCodesTop = 13;   // where the probe lists the codes it read
constexpr int kCodesRows = 9;

std::vector<std::string> Probe(const std::string& action = "exit") {
  return {PROBE_PATH, action};
}

// The codes the probe lists.
std::vector<int> Codes(const PtySession& session) {
  std::string text;
  for (int row = kCodesTop; row < kCodesTop + kCodesRows; ++row) {
    text += session.RowText(row).substr(0, 79);
  }
  std::istringstream in(text);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  return codes;
}

int KeyCount(const PtySession& session) {
  const std::string row = session.RowText(12);
  return row.rfind("Keys: ", 0) == 0 ? std::stoi(row.substr(6)) : -1;
}

// Types `bytes` and returns the codes the probe read for them.
std::vector<int> Press(PtySession& session, std::string_view bytes) {
  const int before = KeyCount(session);
  session.Type(bytes);
  session.Settle(100, 3000);
  const int added = KeyCount(session) - before;
  const std::vector<int> codes = Codes(session);
  if (added <= 0) return {};
  return std::vector<int>(codes.end() - std::min<int>(added, static_cast<int>(codes.size())),
                          codes.end());
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Terminal descriptions of our own, compiled into a fresh directory that a
// run finds through TERMINFO; removed with it.
class TerminfoDirectory {
 public:
  explicit TerminfoDirectory(const std::string& source) {
    char path[] = "/tmp/qb-terminfo-XXXXXX";
    if (mkdtemp(path) == nullptr) return;
    path_ = path;
    std::ofstream(path_ / "entries.src") << source;
    const std::string command =
        "tic -x -o '" + path_.string() + "' '" + (path_ / "entries.src").string() + "' 2>&1";
    compiled_ = std::system(command.c_str()) == 0;
  }
  ~TerminfoDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TerminfoDirectory(const TerminfoDirectory&) = delete;
  TerminfoDirectory& operator=(const TerminfoDirectory&) = delete;

  bool Compiled() const { return compiled_; }
  std::string Variable() const { return "TERMINFO=" + path_.string(); }

 private:
  std::filesystem::path path_;
  bool compiled_ = false;
};

// Everything written with the line ends taken out.
std::string WithoutLineEnds(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// Every colour pair on the three kinds of colour terminal: 16 colours (where
// a brown background is drawn red, and brown text on it with it), 256 (the
// palette's entries nearest the PC's), and 24-bit (the PC's own).
TEST(TerminalProbeTest, ShowsEveryColourPairAndThePcGlyphs) {
  const TerminfoDirectory entries(
      "qb-sixteen|xterm with 16 colours, colors#16, use=xterm-256color,\n");
  ASSERT_TRUE(entries.Compiled());
  struct Case {
    const char* term;
    const char* colorterm;
    bool brown_drawn_red;
  };
  constexpr Case kCases[] = {{"TERM=qb-sixteen", "COLORTERM=", true},
                             {"TERM=xterm-256color", "COLORTERM=", false},
                             {"TERM=xterm-256color", "COLORTERM=truecolor", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.colorterm);
    PtySession session(Probe(), PtyOptions{80, 25, {c.term, c.colorterm, entries.Variable()}});
    ASSERT_TRUE(session.WaitForText("Keys: 0"));
    session.Settle();
    for (int background = 0; background < 8; ++background) {
      for (int color = 0; color < 16; ++color) {
        const CellColors cell = session.ColorsAt(4 * color + 4, background + 1);
        const bool red = c.brown_drawn_red && background == 6;
        EXPECT_EQ(cell.text, red && color == 6 ? 4 : color)
            << "colour " << color << " on " << background;
        EXPECT_EQ(cell.background, red ? 4 : background)
            << "colour " << color << " on " << background;
        EXPECT_FALSE(cell.blink);
      }
    }
    const CellColors blink = session.ColorsAt(70, 1);
    EXPECT_TRUE(blink.blink);
    EXPECT_EQ(blink.text, 14);
    EXPECT_EQ(blink.background, 1);

    std::string glyphs;
    for (int code = 128; code < 208; ++code) glyphs.push_back(static_cast<char>(code));
    EXPECT_EQ(session.RowPcText(10), glyphs);
    glyphs.clear();
    for (int code = 208; code < 256; ++code) glyphs.push_back(static_cast<char>(code));
    for (int code = 1; code < 32; ++code) {
      if (code != 7 && code != 8 && code != 10 && code != 13)
        glyphs.push_back(static_cast<char>(code));
    }
    glyphs.push_back(127);
    EXPECT_EQ(session.RowPcText(11).substr(0, glyphs.size()), glyphs);

    // The whole screen stayed in place: the last cell drawn, nothing scrolled.
    EXPECT_EQ(session.ColorsAt(80, 25).background, 1);
    EXPECT_EQ(session.ScrolledLines(), 0);
    EXPECT_EQ(Trimmed(session.RowText(25)), "row 25");
    EXPECT_FALSE(session.AlternateScreen());
    EXPECT_EQ(session.CursorColumn(), 10);
    EXPECT_EQ(session.CursorRow(), 22);
  }
}

TEST(TerminalProbeTest, ReportsColourModeAndTheLocalDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string date = std::to_string(local.tm_year + 1900) + "-" +
                           std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday);
  PtySession colour(Probe());
  ASSERT_TRUE(colour.WaitForText("Keys: 0")) << colour.ScreenText();
  EXPECT_EQ(Trimmed(colour.RowText(12)), "Keys: 0  Mode: 3  Date: " + date);

  PtySession mono(Probe(), PtyOptions{80, 25, {"TERM=vt100"}});
  ASSERT_TRUE(mono.WaitForText("Mode: 7")) << mono.ScreenText();
  mono.Settle();
  EXPECT_TRUE(mono.ColorsAt(4, 8).reverse);   // a light background shows reversed
  EXPECT_EQ(mono.ColorsAt(4, 8).background, -1);
}

// The PC's line pieces, single, double and mixed, by the single-line piece
// of their shape and the VT100 glyph that draws it; the shades by the
// checker board.
struct Shape {
  uint8_t shown;   // as the emulator shows the glyph
  char glyph;
  const char* codes;
};
constexpr Shape kShapes[] = {
    {0xC4, 'q', "\xC4\xCD"},         {0xB3, 'x', "\xB3\xBA"},
    {0xDA, 'l', "\xDA\xC9\xD5\xD6"}, {0xBF, 'k', "\xBF\xBB\xB8\xB7"},
    {0xC0, 'm', "\xC0\xC8\xD4\xD3"}, {0xD9, 'j', "\xD9\xBC\xBE\xBD"},
    {0xC3, 't', "\xC3\xCC\xC6\xC7"}, {0xB4, 'u', "\xB4\xB9\xB5\xB6"},
    {0xC1, 'v', "\xC1\xCA\xCF\xD0"}, {0xC2, 'w', "\xC2\xCB\xD1\xD2"},
    {0xC5, 'n', "\xC5\xCE\xD8\xD7"}, {0xB1, 'a', "\xB0\xB1\xB2"},
};

// What the probe's glyph rows show on a terminal with the glyphs named in
// `glyphs`: a piece in the glyph of its shape, everything else in ASCII.
std::string ExpectedWithGlyphs(const std::string& codes, std::string_view glyphs) {
  std::string shown;
  for (char code : codes) {
    char c = quarnelbrook::detail::AsciiOfPc(static_cast<uint8_t>(code));
    for (const Shape& shape : kShapes) {
      if (std::string_view(shape.codes).find(code) != std::string_view::npos &&
          glyphs.find(shape.glyph) != std::string_view::npos) {
        c = static_cast<char>(shape.shown);
      }
    }
    shown.push_back(c);
  }
  return shown;
}

// Without UTF-8, lines, corners and shades come from the terminal's
// alternate character set, where it has the glyph, and the terminal is left
// in its ordinary set.
TEST(TerminalProbeTest, DrawsLinesAndShadesInTheAlternateSetWithoutUtf8) {
  const TerminfoDirectory entries(
      "qb-shifted|shifts to a second set made ready first; no checker board, no cross,\n"
      "\tcols#80, lines#25, colors#8, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
      "\tsmacs=^N, rmacs=^O, enacs=\\E(B\\E)0, acsc=jjkkllmmqqttuuvvwwxx,\n"
      "qb-plain|no alternate set,\n"
      "\tcols#80, lines#25, colors#8, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n");
  ASSERT_TRUE(entries.Compiled());
  struct Case {
    const char* term;
    const char* glyphs;
  };
  constexpr Case kCases[] = {
      {"xterm-256color", "ajklmnqtuvwx"}, {"qb-shifted", "jklmqtuvwx"}, {"qb-plain", ""}};
  std::string row10, row11;
  for (int code = 128; code < 208; ++code) row10.push_back(static_cast<char>(code));
  for (int code = 208; code < 256; ++code) row11.push_back(static_cast<char>(code));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    PtySession session(Probe(),
                       PtyOptions{80, 25, {"TERM="s + c.term, "LANG=C", entries.Variable()}});
    ASSERT_TRUE(session.WaitForText("Keys: 0")) << session.ScreenText();
    session.Settle();
    EXPECT_EQ(session.RowPcText(10), ExpectedWithGlyphs(row10, c.glyphs));
    EXPECT_EQ(session.RowPcText(11).substr(0, row11.size()), ExpectedWithGlyphs(row11, c.glyphs));
    Press(session, "a");
    session.Type("~");
    ASSERT_TRUE(session.WaitExit().has_value());
    const int row = session.CursorRow();
    const int column = session.CursorColumn();
    session.PrintAfter("lqk");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(row).substr(column - 1, 3), "lqk");
  }
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<int> codes;
};

const KeyCase kKeys[] = {
    {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F5-F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {0, 63, 0, 64, 0, 65, 0, 66}},
    {"F9-F12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {0, 67, 0, 68, 0, 133, 0, 134}},
    {"F1 rxvt, F2 Linux console", "\x1b[11~\x1b[[B", {0, 59, 0, 60}},
    {"Home, End", "\x1b[H\x1bOF\x1b[1~\x1b[4~", {0, 71, 0, 79, 0, 71, 0, 79}},
    {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"arrows, keypad mode", "\x1bOA\x1bOD", {0, 72, 0, 75}},
    {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0, 73, 0, 81, 0, 82, 0, 83}},
    {"Ctrl+arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B", {0, 115, 0, 116, 0, 141, 0, 145}},
    {"Alt+x", "\x1bx", {0, 45}},
    {"Alt+7", "\x1b\x37", {0, 126}},
    {"Backspace both ways", "\x7f\x08", {8, 8}},
    {"Enter and ^J", "\r\n", {13, 10}},
    {"keys the driver would eat", "\x03\x13\x11\x1a\x1c\x0f\x16", {3, 19, 17, 26, 28, 15, 22}},
    {"lone Esc", "\x1b", {27}},
    {"malformed sequence: no Esc, no stray characters", "\x1b[1;2;3X", {}},
    {"malformed sequence then a key",
     "\x1b[?99$z"
     "a",
     {'a'}},
    {"a non-ASCII character", "\xc3\xa9", {130}},
    {"paste", "paste", {'p', 'a', 's', 't', 'e'}},
};

TEST(TerminalProbeTest, DecodesEveryKeyOfTheList) {
  PtySession session(Probe());
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  session.Settle();
  for (const KeyCase& key : kKeys) {
    EXPECT_EQ(Press(session, key.bytes), key.codes) << key.what;
  }
}

// A key and the start of a sequence read together, the rest of the
// sequence in a later read: the wait for it runs from the Esc's arrival,
// not from the next call for a key. The wait is long here, so the rest
// comes well within it.
TEST(TerminalProbeTest, ASequenceSplitAcrossReadsAfterAKeyStaysOneKey) {
  PtySession session({PROBE_PATH, "exit", "escape-wait=3000"});
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  session.Settle();
  session.Type("a\x1b");
  ASSERT_TRUE(session.WaitForText("Keys: 1 ")) << session.ScreenText();
  session.Type("[A");
  ASSERT_TRUE(session.WaitForText("Keys: 3 ")) << session.ScreenText();
  session.Settle();
  EXPECT_EQ(Codes(session), (std::vector<int>{'a', 0, 72}));
}

// A terminal that answers the question about the progressive keyboard
// protocol gets its first level: Esc then comes as CSI 27 u, a key at once
// however long a lone Esc waits, and the protocol is popped on the way out,
// by the program's end or by a signal. One that does not answer gets
// neither, and a lone Esc waits as ever.
TEST(TerminalProbeTest, TheKeyboardProtocolWhereTheTerminalAnswersForIt) {
  constexpr std::string_view kQuestion = "\x1b[?u", kPush = "\x1b[>1u", kPop = "\x1b[<u";
  for (bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "ended by a signal" : "ended by the program");
    PtySession session({PROBE_PATH, "exit", "escape-wait=60000"});
    ASSERT_TRUE(session.WaitForText("Keys: 0"));
    session.Settle();
    EXPECT_NE(session.Output().find(kQuestion), std::string::npos);
    EXPECT_EQ(session.Output().find(kPush), std::string::npos) << "pushed before the answer";
    session.Type("\x1b[?0u");
    session.Type("\x1b[27u");
    ASSERT_TRUE(session.WaitForText("Keys: 1 ")) << "no Esc within a wait a minute long";
    EXPECT_EQ(Codes(session), std::vector<int>{27});
    const size_t pushed = session.Output().find(kPush);
    EXPECT_NE(pushed, std::string::npos);
    if (by_signal) {
      session.Signal(SIGTERM);
    } else {
      session.Type("~");
    }
    ASSERT_TRUE(session.WaitExit().has_value());
    session.Settle(50, 1000);
    const size_t popped = session.Output().rfind(kPop);
    ASSERT_NE(popped, std::string::npos) << "never popped";
    EXPECT_GT(popped, pushed);
  }

  PtySession session({PROBE_PATH, "exit", "escape-wait=60000"});
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  session.Settle();
  session.Type("\x1b");
  EXPECT_FALSE(session.WaitForText("Keys: 1 ", 500)) << "a lone Esc without its wait";
  session.Signal(SIGTERM);
  ASSERT_TRUE(session.WaitExit().has_value());
  session.Settle(50, 1000);
  EXPECT_EQ(session.Output().find(kPush), std::string::npos);
  EXPECT_EQ(session.Output().find(kPop), std::string::npos);
}

TEST(TerminalProbeTest, KeysTypedBeforeStartAndDuringDelayAreKept) {
  PtySession session(Probe("delay"), PtyOptions{80, 25, {}, "xy"});
  ASSERT_TRUE(session.WaitForText("Keys: 2")) << session.ScreenText();
  // The terminal driver echoed them: they came before raw mode.
  EXPECT_EQ(session.Output().substr(0, 2), "xy");
  std::vector<int> expected{'x', 'y'};

  // "ab" typed once the delay has begun (it shows its count first) and
  // before it can have ended, 400 ms after the '~' that started it. A
  // round too slow for that is tried again.
  bool during_delay = false;
  for (int round = 1; round <= 10 && !during_delay; ++round) {
    const auto start = std::chrono::steady_clock::now();
    session.Type("~");
    ASSERT_TRUE(session.WaitForText("Delays: " + std::to_string(round))) << session.ScreenText();
    session.Type("ab");
    during_delay = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400);
    expected.insert(expected.end(), {'~', 'a', 'b'});
    ASSERT_TRUE(session.WaitForText("Keys: " + std::to_string(expected.size()) + " "))
        << session.ScreenText();
    session.Settle();
    EXPECT_EQ(Codes(session), expected);
  }
  EXPECT_TRUE(during_delay) << "no round typed within the delay";
}

TEST(TerminalProbeTest, AToneWithoutASpeakerRingsTheBellOnce) {
  PtySession session(Probe("tone"));
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  const int before = session.Bells();
  Press(session, "~");
  EXPECT_EQ(session.Bells(), before + 1);
}

TEST(TerminalProbeTest, ShowsRows1To24On24RowsAndTheBorderOnLargerTerminals) {
  PtySession short_terminal(Probe(), PtyOptions{80, 24, {}});
  ASSERT_TRUE(short_terminal.WaitForText("Keys: 0"));
  short_terminal.Settle();
  EXPECT_EQ(Trimmed(short_terminal.RowText(24)), "row 24");
  EXPECT_EQ(short_terminal.RowText(12).substr(0, 7), "Keys: 0");
  EXPECT_EQ(short_terminal.ScrolledLines(), 0);

  PtySession large(Probe(), PtyOptions{100, 30, {}});
  ASSERT_TRUE(large.WaitForText("Keys: 0"));
  large.Settle();
  for (auto [column, row] : {std::pair{81, 1}, {100, 1}, {90, 25}, {1, 26}, {100, 30}}) {
    EXPECT_EQ(large.ColorsAt(column, row).background, 12) << column << "," << row;
  }
  EXPECT_EQ(large.ColorsAt(80, 25).background, 1);
  EXPECT_EQ(Trimmed(large.RowText(25)), "row 25");
}

TEST(TerminalProbeTest, AsksForALargerWindowAndRedrawsOnResize) {
  PtySession session(Probe());
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("Please enlarge the window")) << session.ScreenText();
  session.Resize(100, 30);
  ASSERT_TRUE(session.WaitForText("Keys: 0")) << session.ScreenText();
  session.Settle();
  EXPECT_EQ(session.RowText(12).substr(0, 7), "Keys: 0");
  EXPECT_EQ(session.ColorsAt(4, 1).text, 0);
  EXPECT_EQ(session.ColorsAt(100, 30).background, 12);
  EXPECT_EQ(session.ScreenText().find("enlarge"), std::string::npos);
  EXPECT_EQ(Press(session, "\x1b[A"), (std::vector<int>{0, 72}));
}

// How a run ends: the key '~' with an action, or a signal from outside.
struct Ending {
  const char* action;
  int signal_sent;   // 0: the probe acts on '~'
  bool exited;       // else killed by a signal
  int code;          // exit code or signal number
};

constexpr Ending kEndings[] = {
    {"exit", 0, true, 3},
    {"return", 0, true, 0},
    {"error", 0, true, 101},
    {"abort", 0, false, SIGABRT},
    {"segv", 0, false, SIGSEGV},
    {"fpe", 0, false, SIGFPE},
    {"throw", 0, false, SIGABRT},
    {"exit", SIGTERM, false, SIGTERM},
    {"exit", SIGHUP, false, SIGHUP},
    {"exit", SIGINT, false, SIGINT},
    {"exit", SIGQUIT, false, SIGQUIT},
};

TEST(TerminalProbeTest, EveryWayOutRestoresTheTerminal) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(std::string(ending.action) + " signal " + std::to_string(ending.signal_sent));
    PtySession session(Probe(ending.action));
    ASSERT_TRUE(session.WaitForText("Keys: 0"));
    session.Settle();
    const termios raw = session.Modes();
    ASSERT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    ASSERT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_TRUE(session.BracketedPaste());

    if (ending.signal_sent != 0) {
      session.Signal(ending.signal_sent);
    } else {
      session.Type("~");
    }
    const std::optional<int> status = session.WaitExit();
    ASSERT_TRUE(status.has_value()) << "did not end";
    if (ending.exited) {
      ASSERT_TRUE(WIFEXITED(*status)) << DescribeStatus(*status);
      EXPECT_EQ(WEXITSTATUS(*status), ending.code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(*status)) << DescribeStatus(*status);
      EXPECT_EQ(WTERMSIG(*status), ending.code);
    }

    const termios after = session.Modes();
    const termios& before = session.ModesBefore();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_FALSE(session.AlternateScreen());
    EXPECT_FALSE(session.BracketedPaste());
    // The last screen stays, a line higher: it filled the bottom row, and
    // the next program's line comes below it. The failure line comes there
    // and takes a line of its own.
    const bool reported = std::string(ending.action) == "error";
    EXPECT_EQ(session.RowText(reported ? 10 : 11).substr(0, 7), "Keys: 0") << session.ScreenText();
    if (reported) {
      EXPECT_EQ(Trimmed(session.RowText(24)), "Runtime error 101 at probe.")
          << session.ScreenText();
    }
    // What the shell prints next starts at the start of an empty bottom
    // line, in the terminal's own colours, and wraps again at the line end.
    EXPECT_EQ(session.CursorColumn(), 1);
    EXPECT_EQ(session.CursorRow(), 25);
    EXPECT_EQ(Trimmed(session.RowText(25)), "");
    session.PrintAfter("$");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(25).substr(0, 1), "$");
    for (int column : {1, 2, 80}) {
      EXPECT_EQ(session.ColorsAt(column, 25).text, -1) << column;
      EXPECT_EQ(session.ColorsAt(column, 25).background, -1) << column;
    }
    session.PrintAfter("\n" + std::string(80, 'A') + "BB");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(24), std::string(80, 'A'));
    EXPECT_EQ(session.RowText(25).substr(0, 2), "BB");
  }
}

// Every stop signal sent from outside: the one a shell's stop key sends, and
// the two the system sends a background process that reads the terminal or
// changes its modes.
TEST(TerminalProbeTest, AStopFromOutsideGivesTheTerminalBackUntilContinued) {
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(stop));
    PtySession session(Probe());
    ASSERT_TRUE(session.WaitForText("Keys: 0"));
    session.Settle();
    session.Signal(stop);
    session.Settle(100, 1000);
    EXPECT_EQ(session.Modes().c_lflag, session.ModesBefore().c_lflag);
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_FALSE(session.BracketedPaste());
    // Auto-wrap is on again: a shell's long line wraps.
    session.PrintAfter("\x1b[2J\x1b[H" + std::string(80, 'A') + "BB");
    session.Settle(50, 1000);
    EXPECT_EQ(session.RowText(2).substr(0, 2), "BB") << "auto-wrap still off";
    ASSERT_EQ(session.ScreenText().find("Keys: 0"), std::string::npos);
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForText("Keys: 0")) << session.ScreenText();
    session.Settle();
    EXPECT_EQ(session.Modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_TRUE(session.BracketedPaste());
    EXPECT_EQ(Press(session, "a"), (std::vector<int>{'a'}));
  }
}

TEST(TerminalProbeTest, EndsAtOnceWhenTheTerminalGoesAway) {
  PtySession session(Probe());
  ASSERT_TRUE(session.WaitForText("Keys: 0"));
  session.HangUp();
  const std::optional<int> status = session.WaitExit(3000);
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << DescribeStatus(*status);

  // With the hang-up signal ignored, the failed read or write ends it
  // (codes 100 and 101), not a loop.
  PtySession ignoring({PROBE_PATH, "exit", "nohup"});
  ASSERT_TRUE(ignoring.WaitForText("Keys: 0"));
  ignoring.HangUp();
  const std::optional<int> failed = ignoring.WaitExit(3000);
  ASSERT_TRUE(failed.has_value()) << "still running after the hang-up";
  ASSERT_TRUE(WIFEXITED(*failed)) << DescribeStatus(*failed);
  EXPECT_TRUE(WEXITSTATUS(*failed) == 100 || WEXITSTATUS(*failed) == 101)
      << DescribeStatus(*failed);
}

// A terminal that cannot place the cursor or clear the screen is refused
// before anything is sent to it or its modes change; one that can, however
// plain, is taken.
TEST(TerminalProbeTest, RefusesATerminalThatCannotAddressTheCursorOrClear) {
  const TerminfoDirectory entries(
      "qb-no-cup|clears but cannot address the cursor,\n"
      "\tcols#80, lines#25, clear=\\E[H\\E[2J,\n"
      "qb-no-clear|addresses the cursor but cannot clear,\n"
      "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH,\n"
      "qb-plain|addresses the cursor and clears and nothing more,\n"
      "\tcols#80, lines#25, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n");
  ASSERT_TRUE(entries.Compiled());
  struct Case {
    const char* term;
    bool refused;
  };
  constexpr Case kCases[] = {
      {"dumb", true}, {"qb-no-cup", true}, {"qb-no-clear", true}, {"qb-plain", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    PtySession session(Probe(), PtyOptions{80, 25, {"TERM="s + c.term, entries.Variable()}});
    if (!c.refused) {
      ASSERT_TRUE(session.WaitForText("Keys: 0")) << session.ScreenText();
      continue;
    }
    const std::optional<int> status = session.WaitExit();
    ASSERT_TRUE(status.has_value()) << "did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << DescribeStatus(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(WithoutLineEnds(session.Output()),
              "Runtime error 001 at InitConsole.TERM="s + c.term +
                  " names a terminal that cannot show a full screen.");
    EXPECT_EQ(session.Modes().c_lflag, session.ModesBefore().c_lflag);
    EXPECT_EQ(session.Modes().c_iflag, session.ModesBefore().c_iflag);
  }
}

TEST(TerminalProbeTest, WithoutATerminalEndsWithTheFailureReport) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    execl(PROBE_PATH, PROBE_PATH, "exit", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited > 5000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "hung without a terminal";
    }
    usleep(10000);
  }
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  ASSERT_TRUE(WIFEXITED(status)) << DescribeStatus(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("Runtime error 001 at InitConsole.\r\nNo terminal: the standard input is "
                      "not a terminal.\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "escape sequences into a pipe";
}

// Continue signals while the program holds the terminal, on a terminal that
// answers the question: a continue alone, or after an outside SIGSTOP,
// pushes nothing more; a stop of the program's own pops and pushes once
// each. The question goes once, and at the end every push has had its pop,
// also when a signal ends the program right after the push, before anything
// on the screen changed.
TEST(TerminalProbeTest, ContinuesLeaveTheKeyboardProtocolPushedOnce) {
  constexpr std::string_view kQuestion = "\x1b[?u", kPush = "\x1b[>1u", kPop = "\x1b[<u";
  struct Case {
    const char* what;
    std::vector<int> signals;
    size_t pushes;
    bool ends = false;   // the last signal ends the program
  };
  const Case kCases[] = {
      {"one continue", {SIGCONT}, 1},
      {"three continues", {SIGCONT, SIGCONT, SIGCONT}, 1},
      {"an outside stop and continue", {SIGSTOP, SIGCONT}, 1},
      {"a stop of its own and a continue", {SIGTSTP, SIGCONT}, 2},
      {"a stop of its own, then continues", {SIGTSTP, SIGCONT, SIGCONT, SIGCONT}, 2},
      {"an end by SIGTERM right after the push", {SIGTERM}, 1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.answers_keyboard_question = true;
    PtySession session({PROBE_PATH, "exit", "escape-wait=60000"}, options);
    ASSERT_TRUE(session.WaitForText("Keys: 0"));
    session.Settle();
    ASSERT_EQ(session.CountInOutput(kPush), 1u) << "the answer was not taken";
    for (int signal_number : c.signals) {
      session.Signal(signal_number);
      session.Settle(100, 1000);
    }
    if (!c.ends) {
      EXPECT_EQ(Press(session, "a"), (std::vector<int>{'a'}));
      session.Type("~");
    }
    ASSERT_TRUE(session.WaitExit().has_value());
    session.Settle(50, 1000);
    EXPECT_EQ(session.CountInOutput(kQuestion), 1u);
    EXPECT_EQ(session.CountInOutput(kPush), c.pushes);
    EXPECT_EQ(session.CountInOutput(kPop), c.pushes);
  }
}

}   // namespace
