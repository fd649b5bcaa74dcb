#pragma once

// The page of key instructions; waits for Space or Esc and returns with
// FieldNo 1.
void ShowInstructions();
