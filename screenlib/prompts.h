// The standard prompts of the bottom rows: row 23 is the error line, row 24
// the prompt line.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnelbrook {

// Shows "PRESS SPACE BAR TO CONTINUE" on row 24 and waits for Space (FieldNo
// + 1) or Esc (FieldNo becomes EscapeMark); other keys click. Row 24 is
// blank again afterwards.
void Pause();

// Shows "PRESS SPACE BAR TO CONTINUE OR UP-ARROW TO GO BACK" on row 24 and
// waits for Space (FieldNo + 1), Up (FieldNo - 1), page back (PageUpMark)
// or Esc (EscapeMark); other keys, Enter and page forward too, click. Row 24
// is blank again afterwards.
void PauseOrBack();

// Blanks the three cells at column x, row y and waits there for Y or N in
// either case; every other key clicks. Writes "YES" (answer 1) or "NO "
// (answer 0) at x, y. FieldNo is left alone.
void AskYesNo(uint8_t& answer, uint8_t x, uint8_t y);

// Beeps, shows the first 80 characters of the message centred on row 23
// (from column 1 when 79 or 80 long), waits through Pause, then blanks row
// 23. FieldNo is as it was before the call, whichever key ended the pause.
void ShowError(std::string_view message);

}   // namespace quarnelbrook
