// The tty the program runs on, taken over and given back: raw mode, and the
// set-up and restore strings, on every way out (the end, a fatal signal, a
// stop: terminal_signals.h) and again on the return from a stop. What the
// giving back and the taking again do is async-signal-safe. The keys are
// read through key_input.h, the bytes written through tty_io.h.
#pragma once

#include <string_view>

namespace quarnelbrook::detail {

// How long the way out waits for a terminal that takes nothing (stopped, or
// its window frozen) before it gives up on it.
inline constexpr int kGiveUpWaitMs = 250;

// Takes over the terminal on standard input and output: saves its modes,
// opens the key input, installs the signal handlers and the restore at the
// program's end, switches to raw mode (TCSANOW: keys typed before the
// program was ready stay to be read), sends the set-up string and asks,
// once, whether the terminal has the progressive keyboard protocol. False
// when the terminal's modes cannot be read or raw mode does not take; the
// caller then ends the program, which puts back whatever was changed.
bool StartTtySession();

// Puts the terminal back as it was, waiting for the terminal to take the
// restore string as long as it goes on taking bytes; a terminal that takes
// nothing for a quarter of a second is given the string as a fatal signal
// gives it. For good: a later continue signal does not take the terminal
// again. Does nothing when it is not taken. A program that ends before it
// read the answer to its question first waits for the answer, up to a
// moment after the question, and reads it: the shell does not get it.
void EndTtySession();

// Sets the bytes sent just before the restore string whenever the terminal
// is given back (every way out, a stop): where the program leaves the
// cursor, in the terminal's own colours (the restore string then leaves
// the colours alone). Not for a signal handler; a handler that comes
// meanwhile sends the bytes set before. Bytes too long for the prepared
// space are left out.
void SetLeavingBytes(std::string_view bytes);

// The program's own output has left the cursor on its clean line in the
// terminal's own colours: from now on the restore string alone follows.
void LeftOnCleanLine();

// Before StartTtySession: whether the set-up turns the terminal's mouse
// reports on (SGR, clicks only) and every giving back turns them off.
void SetMouseReporting(bool on);

// The terminal answered the question about the progressive keyboard
// protocol: turns its first level on, from now on popped on every way out
// and pushed again on every return from a stop.
void PushKeyboardProtocol();

// Whether the terminal is taken (raw) now.
bool TtyTaken();

// The terminal window's size in cells; false when the terminal does not say.
bool ReadWindowSize(int& columns, int& rows);

// What the signal handlers do with the session; each async-signal-safe.

// How giving the terminal back waits for it to take the restore string.
enum class RestoreWait {
  kAsLongAsItTakes,   // a stop: the program waits anyway
  kWhileTaken,        // the end: as long as the terminal reads, then as a signal does
  kLimited,           // a fatal signal: within kGiveUpWaitMs
};

// Sends the leaving bytes and the restore string, and puts the modes back;
// the speaker is stopped too. Does nothing when the terminal is not taken.
void GiveTtyBack(RestoreWait wait);

// GiveTtyBack for good: the program is ending.
void GiveTtyBackForGood(RestoreWait wait);
bool TtyGivenBackForGood();

// Raw mode and the set-up string, the keyboard protocol pushed again where
// it was: the terminal taken on a return from a stop. Taken already (a
// continue with no stop of ours before it), the modes and the set-up
// string go again but nothing more is pushed. False when raw mode does not
// take.
bool TakeTty();

}   // namespace quarnelbrook::detail
