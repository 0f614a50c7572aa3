#pragma once
// The terminal that stderr writes to, as the progress bar needs it.

namespace kalvenor::cli {

// Whether stderr is a terminal that takes the bar's control sequences (carriage
// return, erase to the end of the line).
bool stderr_is_terminal();

// The terminal's width in columns; `fallback` when it cannot be told.
int stderr_columns(int fallback);

}  // namespace kalvenor::cli
