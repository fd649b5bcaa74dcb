#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/pointer_keys.h"
#include "tests/support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

using VirtualBackendTest = ConsoleTest;

TEST_F(VirtualBackendTest, KeysComeInScriptOrderAndAnEmptyScriptThrows) {
  Type("a");
  backend_.TypeExtended(72);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_THROW(ReadKey(), ScriptExhausted);
}

// Every key code left in the script, in order.
std::vector<int> ReadAllKeys(const VirtualBackend& backend) {
  std::vector<int> codes;
  while (backend.KeysLeft() > 0) codes.push_back(static_cast<uint8_t>(ReadKey()));
  return codes;
}

TEST_F(VirtualBackendTest, ScriptPartsMixTextsAndNamedExtendedKeys) {
  backend_.Type("Ann", ExtendedKey::kPgDn, "Q\r", ExtendedKey::kF1, ExtendedKey::kDel);
  EXPECT_EQ(ReadAllKeys(backend_),
            (std::vector<int>{'A', 'n', 'n', 0, 81, 'Q', '\r', 0, 59, 0, 83}));

  EXPECT_EQ(KeyScript("Ann", ExtendedKey::kPgDn), std::string("Ann\0Q", 5));

  const std::string held = "Bo";
  char buffer[8] = "Cy";   // a text in a larger array ends at its first NUL
  backend_.Type(held, buffer, std::string_view("\0H", 2));   // raw codes keep their NUL
  EXPECT_EQ(ReadAllKeys(backend_), (std::vector<int>{'B', 'o', 'C', 'y', 0, 72}));
}

TEST_F(VirtualBackendTest, ALiteralWithANulInsideIsRefused) {
  // "Ann\0Q" as a plain text would end at the NUL: three keys, not five.
  EXPECT_THROW(backend_.Type("Ann\0Q"), std::invalid_argument);
  EXPECT_THROW(backend_.Type("\0H"), std::invalid_argument);
  EXPECT_THROW(KeyScript("Bo", "\0P"), std::invalid_argument);
  EXPECT_EQ(backend_.KeysLeft(), 0u);
}

TEST_F(VirtualBackendTest, TonesAreTimedByDelayOnTheVirtualClock) {
  StartTone(50);
  Delay(100);
  StopTone();
  WriteChar('\a');
  EXPECT_EQ(backend_.NowMs(), 100u);
  ASSERT_EQ(backend_.Sounds().size(), 2u);
  EXPECT_EQ(backend_.Sounds()[0], (SoundEvent{SoundEvent::Kind::kTone, 50, 100}));
  EXPECT_EQ(backend_.Sounds()[1].kind, SoundEvent::Kind::kBell);
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(VirtualBackendTest, ExitAndRunTimeErrorAreObservable) {
  EXPECT_EQ(ExpectExit([] { ExitProgram(0); }).code, 0);
  const ProgramExit failure = ExpectExit([] { RunTimeError(101, "SaveSettings"); });
  EXPECT_EQ(failure.code, 101);
  EXPECT_EQ(failure.report, "Runtime error 101 at SaveSettings.");
  EXPECT_EQ(RunTimeErrorLine(2, "LoadSettings"), "Runtime error 002 at LoadSettings.");
}

// The virtual backend with a log of the calls that start and end a run.
class LoggingBackend : public VirtualBackend {
 public:
  std::vector<std::string> log;
  void Start() override { log.push_back("Start"); }
  void Stop(const ScreenModel& last) override {
    log.push_back("Stop " + last.RowText(1).substr(0, 1));
  }
  uint8_t VideoMode() override {
    log.push_back("VideoMode");
    return VirtualBackend::VideoMode();
  }
  void Show(const ScreenModel& screen) override {
    log.push_back("Show");
    VirtualBackend::Show(screen);
  }
  void WriteReport(ReportStream stream, std::string_view line) override {
    log.push_back(stream == ReportStream::kErrors ? "Report" : "Report to the screen");
    VirtualBackend::WriteReport(stream, line);
  }
  [[noreturn]] void Exit(int code) override {
    log.push_back("Exit");
    VirtualBackend::Exit(code);
  }
};

// Stop comes once before every exit, with the last screen; a wait shows
// the screen first.
TEST(ConsoleLifecycleTest, StartComesFirstAndStopBeforeEveryExit) {
  struct Case {
    const char* name;
    void (*end)();
    std::vector<std::string> log;
  };
  const Case kCases[] = {
      {"ExitProgram", [] { ExitProgram(0); }, {"Start", "VideoMode", "Stop x", "Exit"}},
      {"RunTimeError",
       [] { RunTimeError(101, "SaveSettings"); },
       {"Start", "VideoMode", "Stop x", "Report", "Exit"}},
      {"Ctrl-C", [] { ReadKey(); }, {"Start", "VideoMode", "Show", "Stop x", "Exit"}},
      {"host failure",
       [] { detail::EndOnHostFailure(HostFailure::kInputFailed, "terminal input"); },
       {"Start", "VideoMode", "Stop x", "Report", "Exit"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LoggingBackend backend;
    backend.Type("\x03");
    ResetScreenModel();
    UseBackend(&backend);
    InitConsole();
    WriteText("x");
    EXPECT_THROW(c.end(), ProgramExit);
    UseBackend(nullptr);
    EXPECT_EQ(backend.log, c.log);
  }
}

TEST_F(VirtualBackendTest, RecordFilesLiveInMemoryAndFailWhenTold) {
  int error = -1;
  EXPECT_FALSE(RecordFileExists("A.CFG", error));
  EXPECT_EQ(error, 0);
  std::vector<uint8_t> record(4, 0xEE);
  EXPECT_EQ(ReadRecordFile("A.CFG", record), ENOENT);

  const std::vector<uint8_t> written = {1, 2, 3, 4};
  EXPECT_EQ(WriteRecordFile("A.CFG", written), 0);
  EXPECT_TRUE(RecordFileExists("A.CFG", error));
  EXPECT_EQ(ReadRecordFile("A.CFG", record), 0);
  EXPECT_EQ(record, written);
  std::vector<uint8_t> longer(5);
  EXPECT_EQ(ReadRecordFile("A.CFG", longer), kShortRead);

  backend_.FailRecordWrites(28);
  EXPECT_EQ(WriteRecordFile("A.CFG", std::vector<uint8_t>{9}), 28);
  EXPECT_EQ(backend_.RecordFile("A.CFG"), written) << "a failed write keeps the old contents";
  EXPECT_EQ(backend_.RecordFileNames(), std::vector<std::string>{"A.CFG"});
  backend_.FailRecordReads(21);
  EXPECT_EQ(ReadRecordFile("A.CFG", record), 21);
  backend_.FailRecordReads(0);
  backend_.FailRecordWrites(0);
  EXPECT_EQ(WriteRecordFile("A.CFG", std::vector<uint8_t>{9}), 0);
  EXPECT_EQ(backend_.RecordFile("A.CFG"), std::vector<uint8_t>{9});
}

TEST_F(VirtualBackendTest, BreakCheckEndsTheProgramOnCtrlCUntilSwitchedOff) {
  Type("\x03");
  EXPECT_EQ(ExpectExit([] { ReadKey(); }).code, 255);
  SetBreakCheck(false);
  Type("\x03");
  backend_.TypeExtended(3);   // a scan code of 3 is never a break
  EXPECT_EQ(ReadKey(), 3);
  SetBreakCheck(true);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 3);
}

// A program that returns from main with its backend gone (a local of main)
// ends cleanly: the Stop at exit never reaches the backend. Where a test can
// run a child process (not under Node).
#if GTEST_HAS_DEATH_TEST
TEST(ConsoleLifecycleDeathTest, TheStopAtExitSkipsABackendThatIsGone) {
  EXPECT_EXIT(
      {
        {
          VirtualBackend gone;
          ResetScreenModel();
          UseBackend(&gone);
          InitConsole();
          WriteText("x");
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

// A backend that refuses its host says why on a line after the report.
TEST_F(VirtualBackendTest, AHostFailureGivesItsReasonAfterTheReport) {
  const ProgramExit end = ExpectExit([] {
    detail::EndOnHostFailure(HostFailure::kUnusable, "InitConsole", "No terminal: none here.");
  });
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(end.report, "Runtime error 001 at InitConsole.\nNo terminal: none here.");
}

#if GTEST_HAS_DEATH_TEST
// A program that forgets UseBackend ends with a message and its own code.
TEST(ConsoleLifecycleDeathTest, NoBackendChosenEndsWithAMessage) {
  EXPECT_EXIT(
      {
        UseBackend(nullptr);
        InitConsole();
      },
      ::testing::ExitedWithCode(kNoBackendExitCode), "no backend chosen.*UseBackend");
}
#endif

// What a backend was shown stays its own: a later change of the console's
// model (the next session of a tool, a program that never showed it) is not
// on the backend's screen.
TEST(VirtualBackendScreenTest, WhatWasShownOutlivesTheConsolesModel) {
  VirtualBackend backend;
  ResetScreenModel();
  UseBackend(&backend);
  InitConsole();
  WriteText("shown");
  EXPECT_THROW(ExitProgram(0), ProgramExit);
  ResetScreenModel();
  GotoXY(1, 1);
  EXPECT_EQ(backend.RowText(1).substr(0, 5), "shown");
  UseBackend(nullptr);
}

// A click reaches the program only as the keys it stands for, before any
// key of the host; one that stands for nothing is passed
// over; the keys that follow are asked for once the fed keys are read.
TEST_F(VirtualBackendTest, AClickIsReadAsTheKeysItStandsFor) {
  static int follows = 0;
  follows = 0;
  SetClickKeys(
      [](uint8_t column, uint8_t row) {
        return column == 3 && row == 4 ? std::string("ab") : std::string();
      },
      [] { return ++follows == 1 ? std::string("c") : std::string(); });
  backend_.Click(3, 4);
  backend_.Click(5, 5);
  Type("d");
  std::string read;
  for (int i = 0; i < 3; ++i) read += ReadKey();
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(follows, 1);   // asked at the read after "ab"
  EXPECT_EQ(ReadKey(), 'd');
  EXPECT_EQ(follows, 2);   // and at the one after "c"
  // Without a mapping a click is nothing at all.
  SetClickKeys(nullptr, nullptr);
  backend_.Click(3, 4);
  Type("e");
  EXPECT_EQ(ReadKey(), 'e');
}
