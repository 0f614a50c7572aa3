/*
 * Turns computed statistics into lines of text items, then joins those items into the finished
 * report text. Numbers are formatted while the sheet is laid out, so the joining step handles
 * strings alone. A position's table is filled row by row but stored by column, which makes each
 * finished line one column, such as the x value of every disc. The overall block and the position
 * tables go through different joiners, joined_plainly and JoinDelimited, because they quote by
 * different rules. Nothing is kept between calls.
 */
#include "stats/report_sheet.hpp"

#include <optional>
#include <utility>

#include "runtime/visible_text.hpp"
#include "stats/delimited_line.hpp"
#include "stats/number_forms.hpp"
#include "stats/report_texts.hpp"

namespace kalvenor {

namespace {

// A position's table, built row by row; each column becomes one line.
struct Columns {
    // The five lines stay equally long because add_row appends one item to each, so item k of
    // every line belongs to the same table row.
    std::array<ReportLine, 5> columns;  // label, x, y, angle, diff

    void add_row(std::string l, std::string x, std::string y, std::string a, std::string d) {
        std::string cells[] = {std::move(l), std::move(x), std::move(y), std::move(a),
                               std::move(d)};
        for (std::size_t k = 0; k < columns.size(); ++k)
            columns[k].push_back(std::move(cells[k]));
    }
    void add_empty_row() { add_row("", "", "", "", ""); }
};

std::string text(std::string_view s) {
    return std::string(s);
}

// An absent value becomes an empty item rather than a skipped one, which keeps the later items of
// the line in their rows.
std::string optional_fixed(const std::optional<double>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : std::string();
}

std::string count_text(std::size_t n) {
    return FormatInteger(static_cast<std::int64_t>(n));
}

std::string disc_label(const TDiscPos& disc) {
    return "R" + FormatInteger(disc.run) + " S" + FormatInteger(disc.zet);
}

// Adds six rows, the same number as add_too_few_rows. compute_statistics sets statistics only from
// five discs up, so n - 1, the number of differences, cannot wrap below zero.
void add_statistics_rows(Columns& c, std::size_t n, const PositionStatistics& s) {
    namespace t = report_text;
    c.add_row(text(t::kPValue), "", "", "", optional_fixed(s.diff_test.p, 3));
    c.add_row(text(t::kTStat), "", "", "", optional_fixed(s.diff_test.t, 3));
    c.add_row(text(t::kCount), count_text(n), count_text(n), count_text(n), count_text(n - 1));
    c.add_row(text(t::kMean), FormatNearestInteger(s.x.mean), FormatNearestInteger(s.y.mean),
              FormatFixed(s.angle.mean, 2), FormatFixed(s.diff.mean, 2));
    c.add_row(text(t::kStandardError), FormatFixed(s.x.se, 1), FormatFixed(s.y.se, 1),
              FormatFixed(s.angle.se, 2), FormatFixed(s.diff.se, 2));
    c.add_row(text(t::kStandardDeviation), FormatFixed(s.x.sd, 1), FormatFixed(s.y.sd, 1),
              FormatFixed(s.angle.sd, 2), FormatFixed(s.diff.sd, 2));
}

void add_too_few_rows(Columns& c) {
    c.add_row("", text(report_text::kTooFew), "", "", "");
    // Table rows count from 1 here: title, headings and a blank are rows 1 to 3, the message is
    // row 4 and these blanks are rows 5 to 9. After one more blank the discs start at row 11, with
    // or without statistics.
    for (int row = 5; row <= 9; ++row)
        c.add_empty_row();
}

PositionLines position_lines(const PositionReport& p) {
    // Square brackets mark an outlier: position 7 is titled "[P7]" when its test failed and "P7"
    // otherwise. A position without statistics never gets them.
    const std::string title =
        p.outlier() ? "[P" + FormatInteger(p.position) + "]" : "P" + FormatInteger(p.position);
    Columns c;
    c.add_row("", title, "", "", "");
    c.add_row("", text(report_text::kX), text(report_text::kY), text(report_text::kAngle),
              text(report_text::kDiffAngle));
    c.add_empty_row();
    if (p.statistics)
        add_statistics_rows(c, p.discs.size(), *p.statistics);
    else
        add_too_few_rows(c);
    c.add_empty_row();
    for (std::size_t k = 0; k < p.discs.size(); ++k) {
        const TDiscPos& disc = p.discs[k];
        // A difference stands beside the later disc of its pair, so the first disc has none. With
        // five discs there are four differences, and the last row, k = 4, reads differences[3].
        c.add_row(disc_label(disc), FormatNearestInteger(disc.x), FormatNearestInteger(disc.y),
                  FormatFixed(disc.a, 2), k == 0 ? "" : FormatFixed(p.differences[k - 1], 2));
    }
    return PositionLines{p.position, std::move(c.columns)};
}

// The report's first line, naming the data file.
ReportLine bin_file_line(std::string_view bin_file_name) {
    // A name's control characters would break the report's lines.
    return {text(report_text::kBinFile) + visible_text(bin_file_name)};
}

ReportLine indented(std::vector<std::string> items) {
    // Starts with kOverallIndent empty strings. With three of them, a single title item is joined
    // as ",,,title".
    ReportLine line(report_text::kOverallIndent);
    line.insert(line.end(), std::make_move_iterator(items.begin()),
                std::make_move_iterator(items.end()));
    return line;
}

std::vector<ReportLine> overall_lines(const OverallReport& o, std::string_view bin_file_name,
                                      char32_t decimal_separator) {
    namespace t = report_text;
    const auto overall = [&](const std::optional<double>& value) {
        return value ? FormatOverall(*value, decimal_separator) : std::string();
    };
    const OverallStatistics& s = o.statistics;
    return {
        bin_file_line(bin_file_name),
        indented({text(t::kOverallTitle)}),
        indented({text(t::kPValue), text(t::kTStat), text(t::kCount), text(t::kMean),
                  text(t::kStandardError), text(t::kStandardDeviation)}),
        indented({overall(s.diff_test.p), overall(s.diff_test.t), count_text(o.count),
                  overall(s.diff.mean), overall(s.diff.se), overall(s.diff.sd)}),
    };
}

// The overall block's lines: items joined with ",", an item enclosed in double quotes
// (every quote inside doubled) only when it holds a comma or a quote, so that a
// spreadsheet reads it as one cell: a number under a comma locale, a file name with a
// comma. Blanks stay unquoted, so the lines of a full-stop report keep their bytes.
std::string joined_plainly(const ReportLine& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& item = items[i];
        // For example, 0,05 is written as "0,05" with its quotes, a"b becomes "a""b", and 0.05
        // passes through unchanged.
        if (item.find_first_of(",\"") == std::string::npos) {
            line += item;
            continue;
        }
        line += '"';
        for (const char c : item) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

}  // namespace

ReportSheet lay_out_report(const StatisticsData& data, std::string_view bin_file_name,
                           char32_t decimal_separator) {
    ReportSheet sheet;
    // Without overall statistics the block stays empty, and report_as_text takes that as the sign
    // to leave out both the block and its closing empty line.
    if (data.overall)
        sheet.overall = overall_lines(*data.overall, bin_file_name, decimal_separator);
    for (const PositionReport& p : data.positions)
        sheet.positions.push_back(position_lines(p));
    return sheet;
}

std::string report_as_text(const ReportSheet& sheet) {
    std::string report;
    const auto append = [&](const std::string& line) {
        report += line;
        report += report_text::kLineEnd;
    };
    if (!sheet.overall.empty()) {
        for (const ReportLine& line : sheet.overall)
            append(joined_plainly(line));
        append("");
    }
    // Each position gives five joined lines, one per column in the order label, x, y, angle, diff,
    // and then an empty line that separates it from the next.
    for (const PositionLines& p : sheet.positions) {
        for (const ReportLine& line : p.lines)
            append(JoinDelimited(line));
        append("");
    }
    return report;
}

}  // namespace kalvenor
