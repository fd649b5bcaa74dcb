// The seam between the console services and the world: a backend shows the
// screen model and supplies keys, sound, time, the date and program exit.
//
// The contract, for anyone who writes one:
// - A program chooses its backend with UseBackend before InitConsole; the
//   console does not own it and never picks one by itself. InitConsole is
//   the backend's start (its first call is VideoMode); Exit is its stop and
//   must put the host back as it found it (modes, cursor, colours).
// - Every call comes from the program's one thread, in program order.
// - Present is called after every operation that changed the model. A
//   backend may defer showing it, but everything presented must be on the
//   screen before any call that blocks or ends: ReadKeyCode (unless a key
//   is already waiting), Delay, StartTone, Bell and Exit.
// - ReadKeyCode blocks until a key arrives; keys typed at any time,
//   during a Delay included, are queued and never lost.
// - When the host's window changes size or its contents are lost, the
//   backend redraws the whole model at once, without waiting for the
//   program, and shows a notice instead where the 80x25 grid cannot fit.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"

namespace quarnelbrook {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // The video mode the display is in when the console starts: 3 or 7.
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
  // Ends the program. `report` is empty for an ordinary exit and holds the
  // run-time failure line otherwise; it must reach the user after the host
  // is restored.
  [[noreturn]] virtual void Exit(int code, const std::string& report) = 0;
};

// Chooses the backend that the console uses from the next InitConsole on;
// nullptr leaves none chosen. The console does not own it.
void UseBackend(ConsoleBackend* backend);

// Puts the console back to its power-on state: a blank light-grey-on-black
// screen, the cursor at 1, 1, no extended key half read. For tests and tools
// that run many sessions.
void ResetScreenModel();

}   // namespace quarnelbrook
