// The seam between the console services and the world: a backend shows the
// screen model and supplies keys, sound, time, the date, the program's
// record files and program exit.
//
// The contract, for anyone who writes one:
// - A program chooses its backend with UseBackend before InitConsole; the
//   console does not own it and never picks one by itself.
// - The console calls Start once, first of all, from InitConsole, and Stop
//   on every way out it knows (ExitProgram, RunTimeError, a break), just
//   before Exit. Stop must put the host back as Start found it (modes,
//   cursor, colours); Exit then only reports and ends. A backend that ends
//   the program on its own (its host gone) calls the two itself, in that
//   order.
// - Every call comes from the program's one thread, in program order.
// - Present is called after every operation that changed the model. A
//   backend may defer showing it, but everything presented must be on the
//   screen before any call that blocks or ends: ReadKeyCode (unless a key
//   is already waiting), Delay, StartTone, Bell and Stop.
// - ReadKeyCode blocks until a key arrives; keys typed at any time,
//   during a Delay included, are queued and never lost.
// - When the host's window changes size or its contents are lost, the
//   backend redraws the whole model at once, without waiting for the
//   program, and shows a notice instead where the 80x25 grid cannot fit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/record_store.h"
#include "console/screen_model.h"

namespace quarnelbrook {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Takes over the host (terminal modes, signal or console event handlers,
  // set-up strings). InitConsole calls it once, before anything else; a
  // host it cannot run on ends the program (Stop, then Exit).
  virtual void Start() = 0;
  // Gives the host back as Start found it, everything presented shown
  // first. The console calls it on every way out (ExitProgram,
  // RunTimeError), before Exit; it may come twice, or with no Start before
  // it, and then does nothing more.
  virtual void Stop() = 0;

  // The video mode the display is in, once started: 3 or 7. No side effect.
  virtual uint8_t VideoMode() = 0;
  // The model changed; show it now or before the next blocking call.
  virtual void Present(const detail::ScreenModel& screen) = 0;
  // Waits for the next key code: an extended key is 0, then its scan code.
  virtual uint8_t ReadKeyCode() = 0;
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

  // Ends the program, after Stop. `report` is empty for an ordinary exit
  // and holds the run-time failure line otherwise; it must reach the user.
  [[noreturn]] virtual void Exit(int code, const std::string& report) = 0;
};

// Chooses the backend that the console uses from the next InitConsole on;
// nullptr leaves none chosen. The console does not own it.
void UseBackend(ConsoleBackend* backend);

}   // namespace quarnelbrook
