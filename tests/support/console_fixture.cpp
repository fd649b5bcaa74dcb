/*
 * Connects a test to its own virtual backend. SetUp points a file-level pointer at the fixture's
 * backend, and Shown reads through it, so Shown works only between SetUp and TearDown.
 */
#include "tests/support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

VirtualBackend* running = nullptr;

}   // namespace

const ScreenModel& Shown() {
  return running->Shown();
}

void ConsoleTest::SetUp() {
  running = &backend_;
  ResetScreenModel();
  UseBackend(&backend_);
  InitConsole();
}

void ConsoleTest::TearDown() {
  UseBackend(nullptr);
  running = nullptr;
}

std::string ConsoleTest::TextAt(int column, int row, int length) {
  return Shown().RowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

std::string ConsoleTest::RowTrimmed(int row) {
  std::string text = Shown().RowText(row);
  // For a blank row npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ProgramExit ConsoleTest::ExpectExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the program was expected to end, but it returned";
  return ProgramExit{-1, ""};
}
