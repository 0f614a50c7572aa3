#pragma once
// Every conversion between numbers and text, in one place, so that every build of
// the program writes and reads the same bytes.

#include <optional>
#include <string>
#include <string_view>

namespace kalvenor {

// The shortest text that reads back to exactly `value`, with a full stop.
std::string shortest_text(double value);
std::string shortest_text(float value);

}  // namespace kalvenor
