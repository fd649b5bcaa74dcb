/*
 * Sounds go through the console; Click holds its caller while Tone runs.
 */
#include "screenlib/sounds.h"

#include "console/console.h"

namespace quarnelbrook {

void Beep() {
  WriteChar('\a');
}

void Tone(uint16_t hz, uint16_t ms) {
  StartTone(hz);
  Delay(ms);
  StopTone();
}

void Click() {
  Tone(50, 100);
}

}   // namespace quarnelbrook
