/*
 * Turns arguments that look like options but match no known name into message lines, adding a
 * suggestion when a known name is near. The names come from the program and from the first
 * subcommand CLI11 has recorded, so the call must have been parsed first. Each unknown name then
 * goes through closest_name, which scores it against the known names with edit_distance and
 * applies a limit that tightens for short names.
 */
#include "cli/option_suggestion.hpp"

#include <algorithm>
#include <numeric>

#include "runtime/visible_text.hpp"

namespace kalvenor::cli {

namespace {

// Optimal string alignment distance: a swap of two neighbours counts as one edit.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b; row and
    // column 0 stand for the empty prefix, so empty input works too.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // Deletion, insertion and substitution in turn. For "ab" and "ba" these give 2, and
            // the swap below lowers it to d[0][0] + 1 = 1.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The long and short names of every option of `command`, with their dashes.
std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

}  // namespace

std::optional<std::string> closest_name(std::string_view typed,
                                        const std::vector<std::string>& known) {
    std::optional<std::string> best;
    std::size_t best_distance = 0;
    // For a name of dashes alone the search gives npos, which min turns into the size, so letters
    // is empty and no name passes the limit.
    const std::string_view letters =
        typed.substr(std::min(typed.find_first_not_of('-'), typed.size()));
    for (const std::string& name : known) {
        const std::size_t distance = edit_distance(typed, name);
        // "--stat" against "--stats" is 1 edit and 2 < 4 letters, so it passes; with one or two
        // letters, a single edit is already too many.
        if (distance > 2 || 2 * distance >= letters.size()) continue;
        if (!best || distance < best_distance) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

std::string unknown_option_lines(const CLI::App& app, std::string_view program,
                                 const std::vector<std::string>& arguments) {
    const std::vector<CLI::App*> commands = app.get_subcommands();
    const CLI::App* command = commands.empty() ? nullptr : commands.front();
    // The program's names go in first, so they win a tie against the command's own.
    std::vector<std::string> known = option_names(app);
    if (command != nullptr) {
        const std::vector<std::string> own = option_names(*command);
        known.insert(known.end(), own.begin(), own.end());
    }
    std::string lines;
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument.size() < 2 || argument[0] != '-') continue;
        // "--matrix=m.csv" names --matrix; "-" alone is a file name to many tools.
        const std::string name = argument.substr(0, argument.find('='));
        if (std::ranges::find(known, name) != known.end()) continue;
        lines += std::string(program) + (command ? " " + command->get_name() : "") +
                 ": unknown option '" + visible_text(name) + "'";
        if (const std::optional<std::string> close = closest_name(name, known))
            lines += "; did you mean " + *close + "?";
        lines += '\n';
    }
    return lines;
}

}  // namespace kalvenor::cli
