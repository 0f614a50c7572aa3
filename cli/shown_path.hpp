#pragma once
// A path as the user gave it, tidied for showing: "big/../lab/x.bin" -> "lab/x.bin".

#include <string>
#include <string_view>

namespace kalvenor::cli {

// `given` with "." components and each "name/.." pair taken out, repeated separators
// folded and a trailing one dropped, purely as text: nothing is looked up, and the
// separators stay those the user typed. A root ("/", "C:\") is kept, and ".." right
// after it dropped; leading ".." of a relative path stay. "." when nothing is left.
// On Windows a backslash separates folders too. A path with nothing to take out comes
// back unchanged; a tidied one has the first separator typed between its components.
std::string shown_path(std::string_view given);

}  // namespace kalvenor::cli
