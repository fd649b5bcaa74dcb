// The seam between the console services and the world: a backend shows the
// screen model and supplies keys, sound, time, the date, the program's
// record files and program exit. The console holds every policy over them
// (when the screen is shown, which tones sound in a paste, how a failure is
// reported and with which exit code); a backend only translates.
//
// The contract, for anyone who writes one:
// - A program chooses its backend with UseBackend before InitConsole; the
//   console does not own it and never picks one by itself.
// - The console calls Start once, first of all, from InitConsole, and Stop
//   once on every way out (ExitProgram, RunTimeError, a break, a return
//   from main, a host failure), before the report and Exit. Stop must put
//   the host back as Start found it (modes, cursor, colours).
// - Every call comes from the program's one thread, in program order.
// - The console calls Show only when the program waits (for a key that is
//   not already waiting, a Delay, a tone, a bell) and the model changed
//   since it last did. A backend shows the model at once and never defers
//   it; it keeps the reference to redraw from.
// - ReadKey blocks until a key arrives; keys typed at any time, during a
//   Delay included, are queued and never lost.
// - A pointer's click or tap (a press and release on one cell, with no
//   movement between) comes through ReadKey too, made by ClickAt; a host
//   without a pointer never gives one. The console turns it into keys.
// - When the host's window changes size or its contents are lost, the
//   backend redraws the model it was last shown, at once, without waiting
//   for the program, and shows a notice instead where the 80x25 grid
//   cannot fit.
// - A backend whose host fails (no host to run on, its input or output
//   gone) ends the program through detail::EndOnHostFailure, never by
//   itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/record_store.h"
#include "console/screen_model.h"

namespace quarnelbrook {

// A key code as the host gave it, with the paste it came in: 0 when typed
// by hand, else the paste's number (each paste its own, counting from 1).
// A click or a tap of a pointer comes the same way, on the cell at
// click_column, click_row (1-80, 1-25), with code and paste unused; a key
// leaves both 0. The console turns a click into the keys it stands for.
struct HostKey {
  uint8_t code;   // an extended key is 0, then its scan code
  uint32_t paste;
  uint8_t click_column = 0;
  uint8_t click_row = 0;
};

// What a backend gives for a click on the cell at column, row.
constexpr HostKey ClickAt(uint8_t column, uint8_t row) {
  return HostKey{0, 0, column, row};
}

// Why a backend ends the program on its own. Each is the exit code and the
// number of the run-time error reported.
enum class HostFailure : int {
  kUnusable = 1,         // no host the console can run on (at Start)
  kInputFailed = 100,    // the host's input went away
  kOutputFailed = 101,   // its output went away
};

// Where a failure report can be written: the program's error output, and
// the output the screen went to.
enum class ReportStream { kErrors, kScreen };

class ConsoleBackend {
 public:
  // A backend that ends while it is chosen is chosen no more: the Stop at
  // the program's exit never reaches one that is gone.
  virtual ~ConsoleBackend();

  // Takes over the host (terminal modes, signal or console event handlers,
  // set-up strings). A host it cannot run on ends the program
  // (EndOnHostFailure with kUnusable).
  virtual void Start() = 0;
  // Shows `last` where the host can still show it, then gives the host back
  // as Start found it. Also after a Start that failed.
  virtual void Stop(const detail::ScreenModel& last) = 0;

  // The video mode the display is in, once started: 3 or 7. No side effect.
  virtual uint8_t VideoMode() = 0;
  // Shows the model now (see the contract above).
  virtual void Show(const detail::ScreenModel& screen) = 0;
  // Whether a key is waiting, so that ReadKey returns at once.
  virtual bool KeyWaiting() = 0;
  // Waits for the next key code.
  virtual HostKey ReadKey() = 0;
  virtual void Bell() = 0;                   // one short bell
  virtual void StartTone(uint16_t hz) = 0;   // speaker on at hz until StopTone
  virtual void StopTone() = 0;               // speaker off
  virtual void Delay(uint16_t ms) = 0;       // waits; typed keys are kept
  virtual SystemDate Today() = 0;            // the date GetSystemDate gives

  // The program's record files: small files named relative to where it runs
  // (the working directory; the page's storage in a browser). The console
  // runs one policy for them (console/record_store.h) over the calls of
  // this store, which lives as long as the backend.
  virtual detail::RecordFilePrimitives& RecordFiles() = 0;

  // Whether what is written to `stream` reaches the user's screen (a
  // terminal or console window, not a file or a pipe).
  virtual bool ReachesScreen(ReportStream stream) = 0;
  // Writes the failure report line, and a line end, to `stream`.
  virtual void WriteReport(ReportStream stream, std::string_view line) = 0;
  // Ends the program with `code`, after Stop and any report. Never returns.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// Chooses the backend that the console uses from the next InitConsole on;
// nullptr leaves none chosen. The console does not own it.
void UseBackend(ConsoleBackend* backend);

// The exit code of a program that starts the console, or uses it, with no
// backend chosen: a mistake in the program (the code of an internal
// software error), said on the error output.
inline constexpr int kNoBackendExitCode = 70;

}   // namespace quarnelbrook

namespace quarnelbrook::detail {

// Ends the program for a backend whose host failed: Stop, the report
// "Runtime error NNN at PLACE." and Exit with the failure's code. After
// kInputFailed or kOutputFailed the report is written only to the error
// output: the screen's is gone. `why`, when given, is a plain line after
// the report saying what the backend met (no terminal, which TERM).
[[noreturn]] void EndOnHostFailure(HostFailure failure, std::string_view place,
                                   std::string_view why = {});

// Shows the model if it changed since the backend was last shown it, as a
// wait would. For tests and tools that look at what a backend shows.
void ShowChangedScreen();

}   // namespace quarnelbrook::detail
