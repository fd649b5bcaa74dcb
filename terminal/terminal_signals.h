// The signals while the terminal is taken. Every signal that ends the
// program gives the terminal back (within kGiveUpWaitMs) and then ends it
// as the signal's default action would; a stop gives it back and takes it
// again on the return to the foreground, with a redraw; a resize asks for
// a redraw. A signal the caller ignores (a run under nohup) stays ignored.
// The handlers run on a stack of their own, so a stack overflow still gives
// the terminal back, and do only async-signal-safe things there.
#pragma once

namespace quarnelbrook::detail {

// Installs the handlers; once, as the session starts.
void InstallSignalHandlers();

}   // namespace quarnelbrook::detail
