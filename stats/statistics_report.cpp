/*
 * Builds the report text straight from a list of discs, computing and formatting in one pass.
 * Discs are first sorted into one group per position; each group that holds discs then adds its
 * finished lines to one vector and, if it passes the outlier test, its angle differences to
 * another. The overall block comes first in the text but depends on the differences of all
 * positions, so the position lines are held back until it has been written. The caller's list is
 * emptied as the last step.
 */
#include "stats/statistics_report.hpp"

#include <array>
#include <optional>
#include <vector>

#include "runtime/visible_text.hpp"
#include "stats/delimited_line.hpp"
#include "stats/number_forms.hpp"
#include "stats/position_statistics.hpp"
#include "stats/report_texts.hpp"

namespace kalvenor {

namespace {

constexpr std::int32_t kFirstPosition = 1;
// Both bounds are included, and they set the size of the group array as well as its index:
// position 1 uses slot 0 and position 48 uses slot 47.
constexpr std::int32_t kLastPosition = 48;
// Below this many discs a position shows its discs but no statistics.
constexpr std::size_t kFewestForStatistics = 5;
// The overall t-test needs more accepted differences than this.
constexpr std::size_t kMostWithoutOverall = 5;

// A position's table, column by column; each column becomes one line of the report.
struct Columns {
    // These vectors must grow together, as they do through add_row, because a row exists only as
    // the same index in all five.
    std::vector<std::string> label, x, y, angle, diff;

    void add_row(std::string l, std::string cx, std::string cy, std::string ca, std::string cd) {
        label.push_back(std::move(l));
        x.push_back(std::move(cx));
        y.push_back(std::move(cy));
        angle.push_back(std::move(ca));
        diff.push_back(std::move(cd));
    }
    void add_empty_row() { add_row("", "", "", "", ""); }
};

std::string text(std::string_view s) {
    return std::string(s);
}

std::string optional_fixed(const std::optional<double>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : std::string();
}

std::string disc_label(const TDiscPos& disc) {
    return "R" + FormatInteger(disc.run) + " S" + FormatInteger(disc.zet);
}

void add_statistics_rows(Columns& c, std::size_t n, const PositionStatistics& s) {
    namespace t = report_text;
    const std::string count = FormatInteger(static_cast<std::int64_t>(n));
    c.add_row(text(t::kPValue), "", "", "", optional_fixed(s.diff_test.p, 3));
    c.add_row(text(t::kTStat), "", "", "", optional_fixed(s.diff_test.t, 3));
    // The diff column counts one less than the others, since n discs have n - 1 changes of angle
    // between them. The cast comes before the subtraction, which keeps the arithmetic signed.
    c.add_row(text(t::kCount), count, count, count,
              FormatInteger(static_cast<std::int64_t>(n) - 1));
    c.add_row(text(t::kMean), FormatNearestInteger(s.x.mean), FormatNearestInteger(s.y.mean),
              FormatFixed(s.angle.mean, 2), FormatFixed(s.diff.mean, 2));
    c.add_row(text(t::kStandardError), FormatFixed(s.x.se, 1), FormatFixed(s.y.se, 1),
              FormatFixed(s.angle.se, 2), FormatFixed(s.diff.se, 2));
    c.add_row(text(t::kStandardDeviation), FormatFixed(s.x.sd, 1), FormatFixed(s.y.sd, 1),
              FormatFixed(s.angle.sd, 2), FormatFixed(s.diff.sd, 2));
}

void add_too_few_rows(Columns& c) {
    c.add_row("", text(report_text::kTooFew), "", "", "");
    // The message and these five blanks fill the same six rows as add_statistics_rows. Changing
    // one function without the other would shift the disc items of short positions against those
    // of full ones.
    for (int row = 5; row <= 9; ++row)
        c.add_empty_row();
}

// Appends the position's five lines and an empty one; with enough discs and no
// outlier its differences join `accepted`.
void add_position(std::int32_t position, const std::vector<TDiscPos>& discs,
                  std::vector<std::string>& lines, std::vector<double>& accepted) {
    // Needed for every position, even one with too few discs for statistics, because the disc rows
    // below print the differences.
    const std::vector<double> differences = AngleDifferences(discs);
    std::optional<PositionStatistics> stats;
    if (discs.size() >= kFewestForStatistics) {
        // An outlier keeps its own statistics in its table, but its differences stay out of the
        // overall test. A position with too few discs contributes nothing either.
        stats = ComputePositionStatistics(discs, differences);
        if (!stats->outlier)
            accepted.insert(accepted.end(), differences.begin(), differences.end());
    }

    const std::string title = stats && stats->outlier ? "[P" + FormatInteger(position) + "]"
                                                      : "P" + FormatInteger(position);
    Columns c;
    c.add_row("", title, "", "", "");
    c.add_row("", text(report_text::kX), text(report_text::kY), text(report_text::kAngle),
              text(report_text::kDiffAngle));
    c.add_empty_row();
    if (stats)
        add_statistics_rows(c, discs.size(), *stats);
    else
        add_too_few_rows(c);
    c.add_empty_row();
    for (std::size_t k = 0; k < discs.size(); ++k) {
        const TDiscPos& disc = discs[k];
        c.add_row(disc_label(disc), FormatNearestInteger(disc.x), FormatNearestInteger(disc.y),
                  FormatFixed(disc.a, 2), k == 0 ? "" : FormatFixed(differences[k - 1], 2));
    }

    // The order of this list is the order of the lines in the report. Taking pointers avoids
    // copying the columns.
    for (const auto* column : {&c.label, &c.x, &c.y, &c.angle, &c.diff})
        lines.push_back(JoinDelimited(*column));
    lines.emplace_back();
}

std::vector<std::string> overall_lines(const std::vector<double>& accepted,
                                       std::string_view bin_file_name, char32_t decimal_separator) {
    // Callers check first that there are more than kMostWithoutOverall differences.
    const OverallStatistics s = ComputeOverallStatistics(accepted);
    // The chosen decimal separator reaches only the numbers formatted here; the position tables
    // are formatted without it.
    const auto overall = [&](const std::optional<double>& value) {
        return value ? FormatOverall(*value, decimal_separator) : std::string();
    };
    // Joined plainly: with a comma as decimal separator each number brings its own.
    std::string values = std::string(report_text::kOverallValuesLead);
    // A missing value leaves its place empty but keeps its comma: with neither p nor t and 8
    // differences, this part begins ",,8,".
    values += overall(s.diff_test.p) + "," + overall(s.diff_test.t) + "," +
              FormatInteger(static_cast<std::int64_t>(accepted.size())) + "," +
              overall(s.diff.mean) + "," + overall(s.diff.se) + "," + overall(s.diff.sd);
    // A name's control characters would break the report's lines.
    return {text(report_text::kBinFile) + visible_text(bin_file_name),
            text(report_text::kOverallTitle), text(report_text::kOverallHeader), values, ""};
}

}  // namespace

std::string StatisticsReport(DiscPosList& list, std::string_view bin_file_name,
                             char32_t decimal_separator) {
    // Records of each position in list order; others are never reported.
    std::array<std::vector<TDiscPos>, kLastPosition - kFirstPosition + 1> by_position;
    // The range check must come before the subtraction and cast, since a position of 0 would
    // otherwise turn into a huge index outside the array.
    for (const TDiscPos& disc : list)
        if (disc.pos >= kFirstPosition && disc.pos <= kLastPosition)
            by_position[static_cast<std::size_t>(disc.pos - kFirstPosition)].push_back(disc);

    std::vector<std::string> position_lines;
    std::vector<double> accepted;  // in position order
    // Going up by position fixes both the order of the tables and the order in which differences
    // enter `accepted`.
    for (std::int32_t p = kFirstPosition; p <= kLastPosition; ++p) {
        const auto& discs = by_position[static_cast<std::size_t>(p - kFirstPosition)];
        if (!discs.empty()) add_position(p, discs, position_lines, accepted);
    }

    std::string report;
    const auto append = [&](const std::string& line) {
        report += line;
        report += report_text::kLineEnd;
    };
    // The limit counts differences, not discs. A single accepted position with six discs gives
    // five differences and no overall block; with seven discs it gives six and the block appears.
    // Two accepted positions of five discs give eight, which is also enough.
    if (accepted.size() > kMostWithoutOverall)
        for (const std::string& line : overall_lines(accepted, bin_file_name, decimal_separator))
            append(line);
    for (const std::string& line : position_lines)
        append(line);

    // Clearing comes after all computing and formatting, so if any of those steps throws, the
    // caller still has its discs.
    list.clear();
    return report;
}

}  // namespace kalvenor
