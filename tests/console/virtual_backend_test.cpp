#include "support/console_fixture.h"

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
