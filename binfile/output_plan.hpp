#pragma once
// Every file one `correct` call will write, worked out before it writes anything:
// each data file's corrected file and, on request, its report and factors table.
// The call may write none of its own inputs (a data file or the matrix) and no path
// twice; otherwise one file's output would replace another's input, or the last of
// two files stored under one name would silently replace the first.

#include <string>
#include <string_view>
#include <vector>

namespace kalvenor {

struct CallFiles {
    std::string matrix;
    std::vector<std::string> data_files;
    bool statistics = false;
    bool factors = false;
};

// One line for each path that collides, naming the data file that would write it,
// the path, and the input or other data file it collides with:
//   a.bin: Cannot create file "/d/b.bin". It is the input file b.bin
//   a.binx: Cannot create file "/d/a_UniCorr.binx". It is also written for a.bin
// Empty when the call may go ahead. A data file that cannot be read or has no
// supported version writes nothing (its pass fails before it would).
std::vector<std::string> output_collisions(const CallFiles& call);

namespace msg {
// Follows the collision lines when a call is refused.
inline constexpr std::string_view kCallRefused =
    "Nothing was corrected: no file this call writes may be one of its inputs or be written "
    "twice.";
}  // namespace msg

}  // namespace kalvenor
