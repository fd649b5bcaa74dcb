// Settings of the terminal backend for tools and tests.
#pragma once

// How long the terminal backend waits after an Esc for the rest of a key
// sequence; kEscapeWaitMs (console/key_decoder.h) unless changed here.
void SetEscapeWait(int ms);
