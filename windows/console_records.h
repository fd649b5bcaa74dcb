// The console's own records and the portable forms the backend's pure parts
// take and give (key_translation.h, screen_writer.h, window_layout.h), whose
// constants are checked here against <windows.h> at compile time.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "windows/key_translation.h"
#include "windows/mouse_clicks.h"
#include "windows/screen_writer.h"
#include "windows/window_layout.h"

namespace quarnelbrook::detail {

ConsoleKeyEvent KeyEventOf(const KEY_EVENT_RECORD& key);

// The key events of input records read at once, in order; the records of
// other events are left out.
std::vector<ConsoleKeyEvent> KeyEventsOf(std::span<const INPUT_RECORD> records);

// The mouse events of input records read at once, in order.
std::vector<ConsoleMouseEvent> MouseEventsOf(std::span<const INPUT_RECORD> records);

// Whether the records hold a change of the screen buffer's size.
bool HoldsBufferSizeChange(std::span<const INPUT_RECORD> records);

CHAR_INFO CharInfoOf(const ConsoleCell& cell);

COORD CoordOf(BufferPosition position);

}   // namespace quarnelbrook::detail
