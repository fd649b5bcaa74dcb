// The terminal backend's hook, where the terminal is built.
#include "terminal/escape_wait.h"
#include "testing/testing.h"

namespace quarnelbrook {

void SetEscapeWait(int ms) {
  detail::SetEscapeWaitMs(ms);
}

}   // namespace quarnelbrook
