#pragma once
// "did you mean --stats?" for an option the command does not know.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvenor::cli {

// The name in `known` closest to `typed` by edit distance (insertions, deletions,
// substitutions and swaps of neighbours), when it is close enough to be a typo: at
// most 2 edits, and fewer than half the typed name's letters. Ties go to the first.
std::optional<std::string> closest_name(std::string_view typed,
                                        const std::vector<std::string>& known);

// For a call CLI11 refused with arguments it did not expect: one line for each
// option-like argument (from "-", before a lone "--") that neither the program nor
// the command given knows, "kalvenor-cli correct: unknown option '--stat'; did you
// mean --stats?" (the question only when one is close). Empty when every argument
// of that form is known, so that CLI11's own words stand.
std::string unknown_option_lines(const CLI::App& app, std::string_view program,
                                 const std::vector<std::string>& arguments);

}  // namespace kalvenor::cli
