// The console the program runs in, taken over and given back: its input and
// output modes, the cursor's shape, the colours of new text, and a handler
// of its control events that puts all of that back before the program ends.
// Code pages are never changed: every call here and in the backend is the
// UTF-16 one.
#pragma once

#include <windows.h>

#include <mutex>

namespace quarnelbrook::detail {

struct ConsoleHandles {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
};

// Takes over the console on standard input and output: keys come raw (no
// line editing, no echo, Ctrl+C a key, the mouse's presses and moves as
// events instead of the console's selection: QuickEdit off), window
// size changes come as events, a bell written rings, the cursor is the
// PC's. False when either is not a console or its modes do not take;
// nothing then stays changed.
bool StartConsoleSession(ConsoleHandles& handles);

// Gives the console back as StartConsoleSession found it, the cursor left
// where SetLeavingPosition said. For good, and only once; does nothing when
// the console is not taken.
void EndConsoleSession();

// Whether the console is still taken: false once it was given back, by
// EndConsoleSession or by a control event's handler.
bool ConsoleSessionTaken();

// Where the cursor goes when the console is given back: the line below the
// grid. With `then_new_line` (the grid reaches the buffer's last row) a new
// line is written there, which scrolls the buffer by one.
void SetLeavingPosition(COORD position, bool then_new_line);

// Held while the console is written to, so that a control event (which
// comes on a thread of its own) restores it between two writes, not in the
// middle of one.
std::timed_mutex& ConsoleWriteLock();

}   // namespace quarnelbrook::detail
