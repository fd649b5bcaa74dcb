#include "windows/console_session.h"

#include <atomic>
#include <chrono>

namespace quarnelbrook::detail {

namespace {

// The status a process ended by a control event has on Windows.
constexpr UINT kEndedByControlEvent = 0xC000013AU;   // STATUS_CONTROL_C_EXIT
// How long a control event waits for a write in progress to end.
constexpr auto kLockWait = std::chrono::milliseconds(500);
// The PC's cursor: an underline two scan lines of sixteen high.
constexpr DWORD kCursorPercent = 13;

struct SavedConsole {
  ConsoleHandles handles;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
};

SavedConsole saved;
COORD leaving_position{0, 0};
bool leaving_new_line = false;
std::atomic<bool> taken{false};
std::timed_mutex write_lock;

void Restore() {
  if (!taken.exchange(false)) return;
  const HANDLE out = saved.handles.output;
  SetConsoleMode(saved.handles.input, saved.input_mode);
  SetConsoleMode(out, saved.output_mode);
  SetConsoleTextAttribute(out, saved.attributes);
  SetConsoleCursorInfo(out, &saved.cursor);
  SetConsoleCursorPosition(out, leaving_position);
  if (leaving_new_line) {
    DWORD written = 0;
    WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  }
}

// Ctrl+Break is the break key, which the program reads as code 3: it goes
// into the input as that key. Ctrl+C from outside (typed, it is a key), a
// closed window, a log-off or a shut-down end the program as their default
// handling would, with the console given back first.
BOOL WINAPI OnControlEvent(DWORD event) {
  if (!taken) return FALSE;
  if (event == CTRL_BREAK_EVENT) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
    record.Event.KeyEvent.uChar.UnicodeChar = 3;
    record.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputW(saved.handles.input, &record, 1, &written);
    return TRUE;
  }
  // The program's thread is never given the lock back: the process ends here.
  const bool locked = write_lock.try_lock_for(kLockWait);
  Restore();
  (void)locked;
  ExitProcess(kEndedByControlEvent);
}

}   // namespace

bool StartConsoleSession(ConsoleHandles& handles) {
  if (taken) return true;
  SavedConsole found;
  found.handles.input = GetStdHandle(STD_INPUT_HANDLE);
  found.handles.output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(found.handles.input, &found.input_mode) ||
      !GetConsoleMode(found.handles.output, &found.output_mode) ||
      !GetConsoleCursorInfo(found.handles.output, &found.cursor) ||
      !GetConsoleScreenBufferInfo(found.handles.output, &info)) {
    return false;
  }
  found.attributes = info.wAttributes;
  saved = found;
  leaving_position = info.dwCursorPosition;
  leaving_new_line = false;
  taken = true;
  // Output keeps its mode but for the bell, which must ring rather than
  // show as a glyph.
  if (!SetConsoleCtrlHandler(OnControlEvent, TRUE) ||
      !SetConsoleMode(found.handles.input,
                      ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS) ||
      !SetConsoleMode(found.handles.output, found.output_mode | ENABLE_PROCESSED_OUTPUT)) {
    Restore();
    return false;
  }
  const CONSOLE_CURSOR_INFO cursor{kCursorPercent, TRUE};
  SetConsoleCursorInfo(found.handles.output, &cursor);
  handles = found.handles;
  return true;
}

void EndConsoleSession() {
  std::lock_guard<std::timed_mutex> lock(write_lock);
  Restore();
}

bool ConsoleSessionTaken() {
  return taken;
}

void SetLeavingPosition(COORD position, bool then_new_line) {
  leaving_position = position;
  leaving_new_line = then_new_line;
}

std::timed_mutex& ConsoleWriteLock() {
  return write_lock;
}

}   // namespace quarnelbrook::detail
