// How long the terminal backend waits after an Esc for the rest of a key
// sequence: 25 ms (kEscapeWaitMs) unless changed here. The testing
// component's SetEscapeWait (testing/testing.h).
#pragma once

namespace quarnelbrook::detail {

void SetEscapeWaitMs(int ms);

}   // namespace quarnelbrook::detail
