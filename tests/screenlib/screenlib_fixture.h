// The console fixture with the library's globals reset, the break check off
// (^C is a command here) and a way to stop an editor while it waits.
#pragma once

#include <functional>

#include "screenlib/screenlib.h"
#include "support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

class ScreenlibTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetBreakCheck(false);
    FieldNo = 1;
    ScreenNo = 1;
    ScreenBackground = 0;
    ScreenForeground = 7;
  }

  // Runs `body` until it waits for a key the script does not hold; fails the
  // test when it returns instead. The cursor then shows where it waits.
  static void RunUntilWaiting(const std::function<void()>& body) {
    try {
      body();
    } catch (const ScriptExhausted&) {
      return;
    }
    ADD_FAILURE() << "expected to wait for another key, but it returned";
  }

  static int CursorColumn() { return Screen().cursor_x; }
  static int CursorRow() { return Screen().cursor_y; }

  // A fresh screen and sound record inside one test, for cases run in a loop.
  void ResetConsole() {
    ResetScreenModel();
    InitConsole();
    SetBreakCheck(false);
    backend_.ClearSounds();
    while (backend_.KeysLeft() > 0) backend_.ReadKeyCode();
    FieldNo = 1;
  }
};
