// The console fixture with the library's globals reset, the break check off
// (^C is a command here) and a way to stop an editor while it waits; a
// runner for tables of key scripts and random scripts for the field editors.
#pragma once

#include <array>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "screenlib/screenlib.h"
#include "tests/support/console_fixture.h"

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

  static int CursorColumn() { return Shown().cursor_x; }
  static int CursorRow() { return Shown().cursor_y; }

  // A fresh screen and sound record inside one test, for cases run in a loop.
  virtual void ResetConsole() {
    ResetScreenModel();
    InitConsole();
    SetBreakCheck(false);
    backend_.ClearSounds();
    while (backend_.KeysLeft() > 0) backend_.ReadKey();
    FieldNo = 1;
  }

  // Runs `check` for each case of a table, every one on a fresh console with
  // the case's `keys` as the script and under a trace of `name` of the case.
  template <typename Cases, typename Name, typename Check>
  void RunCases(const Cases& cases, Name name, Check check) {
    for (const auto& c : cases) {
      SCOPED_TRACE(name(c));
      ResetConsole();
      Type(c.keys);
      check(c);
    }
  }
};

// `count` random keys and then Esc. One key in four is an extended key with
// any scan code; each of the other three shares takes its key from a pool,
// where an empty pool stands for any code 1..255.
inline std::string RandomKeys(std::mt19937& random, int count,
                              const std::array<std::string_view, 3>& pools) {
  std::string script;
  for (int i = 0; i < count; ++i) {
    const auto kind = static_cast<size_t>(random() % 4);
    if (kind == 0) {
      script += std::string{'\0', static_cast<char>(random() % 256)};
      continue;
    }
    const std::string_view pool = pools[kind - 1];
    if (pool.empty()) {
      script.push_back(static_cast<char>(1 + random() % 255));
    } else {
      script.push_back(pool[random() % pool.size()]);
    }
  }
  return script + "\x1b";
}
