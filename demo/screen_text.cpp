/*
 * Draws a text table in order, so later entries overwrite earlier ones.
 */
#include "demo/screen_text.h"

#include "screenlib/screenlib.h"

using namespace quarnelbrook;

void WriteScreenTexts(std::span<const ScreenText> texts) {
  for (const ScreenText& t : texts) WriteAt(t.text, t.column, t.row);
}
