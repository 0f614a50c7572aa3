#pragma once
// The terminal that stderr writes to, as the progress bar needs it.

namespace kalvenor::cli {

// Whether stderr is a terminal that takes the bar's control sequences (carriage
// return, erase to the end of the line).
bool stderr_is_terminal();

// The terminal's width in columns; `fallback` when it cannot be told.
int stderr_columns(int fallback);

// Whether the program has a console window of its own that closes when it ends: on
// Windows, started from Explorer rather than from a command prompt (no other process
// shares its console). Never elsewhere.
bool console_is_own();

// Waits until a key is pressed in that console.
void wait_for_key();

}  // namespace kalvenor::cli
