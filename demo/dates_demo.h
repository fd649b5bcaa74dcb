// The two-date calculator, and the menu date it provides at start-up.
#pragma once

// Puts today's date, in month/day/year form, into MenuDateText.
void SetMenuDate();

// Edits two dates and shows for each its long form, year and day of the
// year, next and previous day and leap year, and for the pair which is later
// and the days and months between them. Esc returns with FieldNo 1.
void DatesDemo();

// Writes rows 20 and 21 from the two dates of the running DatesDemo.
void ShowDateComparison();
