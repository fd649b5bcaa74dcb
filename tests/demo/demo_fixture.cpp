/*
 * Runs a screen function on scripted keys and takes the exception for an exhausted script as the
 * sign that it waits for input.
 */
#include "tests/demo/demo_fixture.h"

#include "screenlib/screenlib.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

void DemoTest::SetUp() {
  ConsoleTest::SetUp();
  // These are globals that outlive a test, so each test starts by putting them back.
  FieldNo = 1;
  ScreenNo = 1;
  ScreenBackground = 0;
  ScreenForeground = 7;
}

void DemoTest::RunUntilWaiting(const std::function<void()>& body) {
  try {
    body();
  } catch (const ScriptExhausted&) {
    return;
  } catch (const ProgramExit& exit) {
    ADD_FAILURE() << "the program ended with code " << exit.code << " " << exit.report;
    return;
  }
  ADD_FAILURE() << "expected to wait for a key, but it returned";
}

void DemoTest::RunOn(std::string_view keys, const std::function<void()>& body) {
  ResetScreenModel();
  InitConsole();
  backend_.ClearSounds();
  Type(keys);
  RunUntilWaiting(body);
  // Unused keys mean that the body stopped before it had taken the whole script.
  EXPECT_EQ(backend_.KeysLeft(), 0u) << "keys left over";
}

std::string DemoTest::Keys(std::initializer_list<std::string_view> parts) {
  std::string keys;
  for (std::string_view part : parts) keys += part;
  return keys;
}
