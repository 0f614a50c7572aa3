#pragma once

#include <string>
#include <vector>

namespace kalvenor {

// Joins items with "," into one line. An item containing a character with code 0 to
// 32, a double quote or a comma is enclosed in double quotes, with every double
// quote inside doubled; nothing else is quoted, trimmed or escaped.
std::string JoinDelimited(const std::vector<std::string>& items);

}  // namespace kalvenor
