// The terminal's hook in the testing component (qb_testing_hook in
// terminal/CMakeLists.txt compiles it there).
#include "terminal/escape_wait.h"
#include "testing/testing.h"

namespace quarnelbrook {

void SetEscapeWait(int ms) {
  detail::SetEscapeWaitMs(ms);
}

}   // namespace quarnelbrook
