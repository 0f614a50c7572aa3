// kalvenor-cli info BINFILE
// Shows a data file as the correction pass sees it: version, layout, records, disc
// groups, and where and why a correction would be refused.

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "binfile/file_scan.hpp"
#include "binfile/pass_messages.hpp"
#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "runtime/number_text.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/visible_text.hpp"

namespace kalvenor::cli {

namespace {

// An empty layout stands for a version that is not supported; summary_text uses the same test to
// decide whether there are records and groups to show.
std::string layout_text(const BinFileSummary& s) {
    if (!s.layout) return "not supported";
    return std::to_string(header_size(*s.layout)) + "-byte headers";
}

// Serves both the plain refusal and the one with statistics. An offset is optional, since not
// every refusal has a place in the file: with offset 4096 and message "m" the text is "would be
// refused at byte 4096: m", without one "would be refused: m".
std::string refusal_text(const std::optional<Refusal>& r) {
    if (!r) return "would be corrected";
    std::string text = "would be refused";
    if (r->offset) text += " at byte " + std::to_string(*r->offset);
    return text + ": " + r->message;
}

std::string spacing_text(double spacing) {
    return fixed_text(spacing, 3);
}

// The four counts in found stand in the order of reference grains 1, 10, 91 and 100. Geometry,
// problem and note are tested separately, so a group without geometry still gets its line and
// shows whatever reason or note it has.
std::string group_line(const DiscGroupSummary& s) {
    const DiscGroup& g = s.group;
    std::ostringstream line;
    line << "  byte " << g.offset << ": run " << g.key.run << ", set " << g.key.set << ", position "
         << g.key.position << "; grains 1/10/91/100 found " << g.found[0] << '/' << g.found[1]
         << '/' << g.found[2] << '/' << g.found[3];
    if (s.geometry) {
        line << "; centre (" << s.geometry->CentreX << ", " << s.geometry->CentreY
             << "), corner spacing " << spacing_text(s.geometry->CornerSpacing);
    }
    if (s.geometry) line << "; corrects " << s.corrects << " single-grain records";
    if (!s.problem.empty()) line << "; refused: " << s.problem;
    if (!s.note.empty()) line << "; note: " << s.note;
    return line.str();
}

// The warnings a pass would give, each on a line of its own.
std::string warnings_text(const BinFileSummary& s) {
    // Stays empty when there is nothing to warn of. Each warning brings its own newline, so the
    // caller appends the text as it is.
    std::string text;
    if (s.counts.corrected == 0) text += "Warning: " + std::string(msg::kNothingCorrected) + "\n";
    for (const BorrowedGeometry& b : s.borrowed_geometry)
        text += "Warning: " + msg::borrowed_geometry(b) + "\n";
    return text;
}

std::string summary_text(const BinFileSummary& s) {
    std::ostringstream out;
    out << "File: " << visible_text(path_text(s.path)) << '\n'
        << "Size: " << s.size << " bytes\n"
        << "Version: " << s.version << " (" << layout_text(s) << ")\n";
    if (s.layout) {
        // A scan that stopped early has counted only what lies before the stop, so the number is
        // marked as partial.
        out << "Records: " << s.records << (s.walked_to_end ? "" : " (up to the refusal)") << '\n';
        // Only the 507-byte layout has region-of-interest records.
        if (*s.layout == BinRecordLayout::Header507) {
            out << "Region-of-interest records: " << s.counts.regions
                << (s.walked_to_end ? "" : " (up to the refusal)") << ", copied unchanged\n";
        }
        out << "Disc groups: " << s.groups.size() << '\n';
        for (const DiscGroupSummary& g : s.groups)
            out << group_line(g) << '\n';
    }
    // With a refusal the counts may cover only part of the file and no copy would be written, so
    // the summary and its warnings are left out.
    if (s.layout && !s.refusal) {
        out << "Would correct: " << msg::pass_summary(s.counts) << '\n' << warnings_text(s);
    }
    out << "Correction: " << refusal_text(s.refusal) << '\n';
    if (s.refusal && !s.refusal->hint.empty()) out << "Hint: " << s.refusal->hint << '\n';
    // Shown only where asking for statistics changes the answer: a refusal with the same offset
    // and message as the plain one is not repeated. A file can thus read "would be corrected" here
    // and still be refused with --stats.
    const auto& with = s.refusal_with_statistics;
    if (with &&
        !(s.refusal && s.refusal->offset == with->offset && s.refusal->message == with->message)) {
        out << "With --stats: " << refusal_text(with) << '\n';
    }
    return out.str();
}

// Status 1 has three sources: a scan that throws, output that could not be flushed, and a refusal
// found by the scan, which is still reported in full. A refusal that applies only with --stats
// leaves the status at 0.
int run_info(const std::string& file) {
    BinFileSummary summary;
    try {
        summary = scan_bin_file(text_path(file));
    } catch (const RunError& e) {
        print_failure(file, e);
        return 1;
    }
    std::cout << summary_text(summary);
    if (!flush_stdout_or_report()) return 1;
    return summary.refusal ? 1 : 0;
}

}  // namespace

void add_info_command(CLI::App& app, int& exit_status) {
    // Parsing fills this string after the function has returned, so the callback shares its
    // ownership. The exit status is captured by reference and must outlive the parse.
    auto file = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "info",
        "Show a BIN/BINX file as the correction sees it: version, record count, every disc "
        "group (run, set, position, reference grains found, centre, corner spacing) and, "
        "when a correction would be refused, where and why");
    command->add_option("BINFILE", *file, "BIN/BINX data file")->required();
    command->footer(
        "Failures that depend on the matrix's values (a product too large for a dose field) "
        "are not foreseen. Exit status: 0 the file would be corrected, 1 it would be refused "
        "or cannot be read, 2 wrong usage.");
    command->callback([file, &exit_status] { exit_status = run_info(*file); });
}

}  // namespace kalvenor::cli
