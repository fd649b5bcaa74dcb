// The seam between the console services and the world: a backend shows the
// screen model and supplies keys, sound, time, the date and program exit.
// The terminal backend serves the real program, the virtual backend the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // The video mode the display is in when the console starts: 3 or 7.
  virtual uint8_t VideoMode() = 0;
  // Mirrors the model after a console operation changed it.
  virtual void Present(const ScreenModel& screen) = 0;
  // Waits for the next key code: an extended key is 0, then its scan code.
  virtual uint8_t ReadKeyCode() = 0;
  virtual void Bell() = 0;                   // one short bell
  virtual void StartTone(uint16_t hz) = 0;   // speaker on at hz until StopTone
  virtual void StopTone() = 0;               // speaker off
  virtual void Delay(uint16_t ms) = 0;       // waits; typed keys are kept
  virtual SystemDate Today() = 0;            // the date GetSystemDate gives
  // Ends the program. `report` is empty for an ordinary exit and holds the
  // run-time failure line otherwise; it must reach the user after the
  // terminal is restored.
  [[noreturn]] virtual void Exit(int code, const std::string& report) = 0;
};

// Installs the backend that the console uses from the next InitConsole on.
// The console does not own it.
void UseBackend(ConsoleBackend* backend);

// Puts the model back to its power-on state: a blank light-grey-on-black
// screen, the cursor at 1, 1. For tests and tools that run many sessions.
void ResetScreenModel();

// The terminal backend; defined with the terminal layer.
ConsoleBackend& TerminalBackend();
