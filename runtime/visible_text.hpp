#pragma once
// File names put into lines of text: a report's "BIN file: " line, the command-line
// tool's messages. A name may hold any byte but the slash, line breaks and tabs
// included; written as it stands, such a name would start a line or a spreadsheet
// cell of its own choosing. Control characters are shown as a stand-in instead.

#include <string>
#include <string_view>

namespace kalvenor {

// What stands for a control character in shown text.
inline constexpr char kControlStandIn = '?';

// `text` with every control character (bytes 0-31 and 127: line feed, carriage
// return, tab, NUL, escape, ...) replaced by kControlStandIn. Every other byte,
// those of UTF-8 characters included, stays as it is.
std::string visible_text(std::string_view text);

}  // namespace kalvenor
