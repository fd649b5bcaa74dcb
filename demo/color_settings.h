// The colour settings screen.
#pragma once

// Draws the colour list, the two samples and the current colour numbers in
// the colours in force.
void ShowColorScreen();

// Lets the user pick a background and a text colour, shows the screen in
// them and asks for confirmation. Confirmed colours that differ from the
// ones in force on entry are saved; Esc brings the old ones back. Returns
// with FieldNo 1, except on a monochrome display, where it only says that
// colours cannot change and leaves FieldNo alone.
void ChangeColors();
