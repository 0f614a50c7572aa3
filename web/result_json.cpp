/*
 * Turns the outcome of a correction pass or a matrix check into the JSON text that JavaScript
 * receives. The two top-level builders for a pass and the two for a matrix each own a JsonText and
 * hand it to small helpers, which append their keys in call order. A helper that opens an object
 * or array mostly closes it itself, and where a caller continues an open one, the closing call has
 * to stay last. Parts that do not apply are written as null, an empty string or an empty array, so
 * a pass result has the same top-level keys whether it was done, failed or cancelled.
 */
#include "web/result_json.hpp"

#include <utility>

#include "binfile/pass_messages.hpp"
#include "matrix/matrix_summary.hpp"
#include "runtime/visible_text.hpp"
#include "web/json_text.hpp"

namespace kalvenor::web {

namespace {

constexpr std::string_view kWarningPrefix = "warning: ";

}  // namespace

std::string_view origin_name(ErrorOrigin origin) {
    switch (origin) {
        case ErrorOrigin::File:
            return "file";
        case ErrorOrigin::Usage:
            return "usage";
        case ErrorOrigin::Callback:
            return "callback";
        case ErrorOrigin::Memory:
            return "memory";
        case ErrorOrigin::Internal:
            // Leaves the switch for the return below, which also catches a value outside the
            // enumerators. Without a default label, compilers that check switches can point out an
            // enumerator added later.
            break;
    }
    return "internal";
}

namespace {

std::string_view state_name(PassEnding::State state) {
    switch (state) {
        case PassEnding::State::Done:
            return "done";
        case PassEnding::State::Cancelled:
            return "cancelled";
        case PassEnding::State::Failed:
            // As in origin_name, the fallback is the bad outcome: an unexpected state reads as
            // "failed", not as "done".
            break;
    }
    return "failed";
}

// Writes the same four keys with or without a failure. A null pointer gives empty strings for the
// error and hint, and null for the origin and code, so readers can test the origin without looking
// for missing keys.
void write_error(JsonText& json, const Failure* failure) {
    json.key("error").value(failure ? std::string_view(failure->error) : "");
    json.key("errorOrigin");
    if (failure)
        json.value(origin_name(failure->origin));
    else
        json.null();
    json.key("errorCode");
    if (failure)
        json.value(failure_code_name(failure->code));
    else
        json.null();
    json.key("hint").value(failure ? std::string_view(failure->hint) : "");
}

// Adds one named object to the object the caller has open, and leaves that one open.
void write_disc_key(JsonText& json, std::string_view name, const DiscKey& key) {
    json.key(name)
        .begin_object()
        .key("run")
        .value(key.run)
        .key("set")
        .value(key.set)
        .key("position")
        .value(key.position)
        .end_object();
}

void write_summary(JsonText& json, const PassCounts& counts) {
    json.key("summary")
        .begin_object()
        .key("corrected")
        .value(counts.corrected)
        .key("groups")
        .value(counts.groups)
        .key("unchanged")
        .value(counts.unchanged)
        .key("text")
        .value(msg::pass_summary(counts))
        .end_object();
}

// As kalvenor-cli prints them on stderr after "<path>: ".
void write_warnings(JsonText& json, const CorrectionOutcome& outcome) {
    json.key("warnings").begin_array();
    if (outcome.counts.corrected == 0) {
        json.begin_object()
            .key("kind")
            .value("nothing-corrected")
            .key("text")
            .value(std::string(kWarningPrefix) + std::string(msg::kNothingCorrected))
            .end_object();
    }
    // The object opened for each entry stays open after its text so that write_disc_key can add
    // "records" and "group" to it; the line after those calls closes it.
    for (const BorrowedGeometry& b : outcome.borrowed_geometry) {
        json.begin_object()
            .key("kind")
            .value("borrowed-geometry")
            .key("text")
            .value(std::string(kWarningPrefix) + msg::borrowed_geometry(b));
        write_disc_key(json, "records", b.records);
        write_disc_key(json, "group", b.group);
        json.key("groupOffset").value(b.group_offset).key("count").value(b.count).end_object();
    }
    json.end_array();
}

// Null pictures give an empty array, not null, so a reader can loop over the discs without a
// check. The cells themselves are not in the text, only the start and number that locate them.
void write_discs(JsonText& json, const DiscPictures* pictures) {
    json.key("discs").begin_array();
    if (pictures) {
        for (const DiscPicture& d : pictures->discs()) {
            json.begin_object()
                .key("run")
                .value(d.key.run)
                .key("set")
                .value(d.key.set)
                .key("position")
                .value(d.key.position)
                .key("offset")
                .value(d.offset)
                .key("centreX")
                .value(d.geometry.CentreX)
                .key("centreY")
                .value(d.geometry.CentreY)
                .key("cornerSpacing")
                .value(d.geometry.CornerSpacing)
                // Where its cells lie in the cells handed over beside the text.
                .key("grains")
                .begin_array()
                .value(d.first_cell)
                .value(d.grains)
                .end_array()
                .end_object();
        }
    }
    json.end_array();
}

// Keeps the report's items apart: each line becomes an array of strings, and a line without items
// becomes an empty array, so the line count is preserved.
void write_lines(JsonText& json, const std::vector<ReportLine>& lines) {
    json.key("lines").begin_array();
    for (const ReportLine& line : lines) {
        json.begin_array();
        for (const std::string& item : line)
            json.value(item);
        json.end_array();
    }
    json.end_array();
}

void write_summary_numbers(JsonText& json, std::string_view name, const Summary& s) {
    json.key(name)
        .begin_object()
        .key("mean")
        .value(s.mean)
        .key("se")
        .value(s.se)
        .key("sd")
        .value(s.sd)
        .end_object();
}

void write_axis_test(JsonText& json, std::string_view name, const AxisTest& test) {
    json.key(name)
        .begin_object()
        .key("ratio")
        .value(test.ratio)
        .key("disc")
        .value(test.farthest)
        .key("outlier")
        .value(test.outlier)
        .end_object();
}

// Without statistics the key is still written, with null, and the early return keeps the object
// below from being opened.
void write_position_statistics(JsonText& json, const std::optional<PositionStatistics>& s) {
    json.key("statistics");
    if (!s) {
        json.null();
        return;
    }
    json.begin_object();
    write_summary_numbers(json, "x", s->x);
    write_summary_numbers(json, "y", s->y);
    write_summary_numbers(json, "angle", s->angle);
    write_summary_numbers(json, "diff", s->diff);
    json.key("t").value(s->diff_test.t).key("p").value(s->diff_test.p);
    // Grubbs: each axis's farthest disc against the critical value.
    json.key("outlierTest").begin_object().key("critical").value(s->critical);
    write_axis_test(json, "x", s->x_test);
    write_axis_test(json, "y", s->y_test);
    // Two objects end here: first "outlierTest", opened above for the critical value, then
    // "statistics" itself.
    json.end_object().end_object();
}

void write_position(JsonText& json, const PositionReport& p, const PositionLines& lines) {
    json.begin_object().key("position").value(p.position).key("outlier").value(p.outlier());
    json.key("discs").begin_array();
    for (const TDiscPos& d : p.discs) {
        json.begin_object()
            .key("run")
            .value(d.run)
            .key("set")
            .value(d.zet)
            .key("x")
            .value(d.x)
            .key("y")
            .value(d.y)
            .key("a")
            .value(d.a)
            .end_object();
    }
    json.end_array();
    json.key("differences").begin_array();
    // A difference that is infinite or NaN comes out as null and still takes its place, so the
    // array keeps the length of p.differences.
    for (const double d : p.differences)
        json.value(d);
    json.end_array();
    write_position_statistics(json, p.statistics);
    // Builds a temporary vector from the range, because write_lines takes a vector.
    write_lines(json, {lines.lines.begin(), lines.lines.end()});
    json.end_object();
}

void write_statistics(JsonText& json, const CorrectionOutcome& outcome) {
    const StatisticsData& data = outcome.statistics;
    const ReportSheet& sheet = outcome.report_sheet;
    json.key("statistics").begin_object().key("positions").begin_array();
    // The numbers and the printed lines of a position are matched by index alone, so both lists
    // must be in the same order. If the sheet has fewer positions than the data, at() throws
    // std::out_of_range instead of reading past the end.
    for (std::size_t i = 0; i < data.positions.size(); ++i)
        write_position(json, data.positions[i], sheet.positions.at(i));
    json.end_array().key("overall");
    if (!data.overall) {
        json.null();
    } else {
        const OverallReport& o = *data.overall;
        json.begin_object().key("count").value(o.count);
        // The overall figures come from the differences only, and lie directly in "overall" where
        // a position nests them under "diff".
        json.key("mean").value(o.statistics.diff.mean);
        json.key("se").value(o.statistics.diff.se);
        json.key("sd").value(o.statistics.diff.sd);
        json.key("t").value(o.statistics.diff_test.t).key("p").value(o.statistics.diff_test.p);
        write_lines(json, sheet.overall);
        json.end_object();
    }
    json.end_object();
}

// An empty name means the pass ended before its outputs were named. The guards then give three
// empty strings, as paths derived from an empty name would look like real files.
void write_names(JsonText& json, const std::string& name) {
    json.key("correctedName").value(name);
    json.key("reportName").value(name.empty() ? "" : statistics_file_path(name).string());
    json.key("factorsName").value(name.empty() ? "" : factors_file_path(name).string());
}

}  // namespace

std::string output_names_json(const std::string& corrected_name) {
    JsonText json;
    json.begin_object();
    write_names(json, corrected_name);
    json.end_object();
    return json.text();
}

std::string correction_json(const PassEnding& ending) {
    const bool done = ending.state == PassEnding::State::Done;
    const CorrectionOutcome& outcome = ending.outcome;
    const std::string& name = ending.corrected_name;
    JsonText json;
    json.begin_object().key("state").value(state_name(ending.state));
    // ending.failure counts only in the Failed state. A cancelled pass therefore carries no error,
    // and is told from a finished one by "state".
    const bool failed = ending.state == PassEnding::State::Failed;
    write_error(json, failed ? &ending.failure : nullptr);
    write_names(json, name);
    // What kalvenor-cli prints on stdout for the file.
    json.key("stdout").begin_array();
    // Two entries when done, none otherwise. The name goes through visible_text for this printed
    // line, while write_names hands it over unchanged.
    if (done)
        json.value(msg::corrected_file_stored(visible_text(name)))
            .value(msg::pass_summary(outcome.counts));
    json.end_array();
    if (done) {
        write_summary(json, outcome.counts);
        write_warnings(json, outcome);
    } else {
        json.key("summary").null().key("warnings").begin_array().end_array();
    }
    json.key("report").value(done ? std::string_view(outcome.report) : "");
    // Pictures are held back unless the pass is done, even if some were collected before it
    // stopped.
    write_discs(json, done ? ending.pictures : nullptr);
    // Null has two causes here: the pass was not done, or the statistics were not asked for.
    if (done && ending.statistics)
        write_statistics(json, outcome);
    else
        json.key("statistics").null();
    json.end_object();
    return json.text();
}

// Writes the error keys too, in their empty form, so that success and failure share them.
std::string matrix_json(const CorrectionMatrix& matrix) {
    const MatrixSummary s = summarize_matrix(matrix);
    JsonText json;
    json.begin_object().key("ok").value(true);
    write_error(json, nullptr);
    // Both cells must have the same type, or the list of pairs could not be deduced.
    for (const auto& [name, cell] : {std::pair{"min", s.min}, std::pair{"max", s.max}}) {
        json.key(name)
            .begin_object()
            .key("value")
            .value(cell.value)
            .key("row")
            .value(cell.row)
            .key("column")
            .value(cell.column)
            .end_object();
    }
    json.key("mean").value(s.mean).key("centre").value(s.centre);
    json.key("summary").value(matrix_summary_text(matrix));
    json.end_object();
    return json.text();
}

// Carries none of the matrix figures, not even as null, so a reader has to look at "ok" before
// using them.
std::string matrix_failure_json(const Failure& failure) {
    JsonText json;
    json.begin_object().key("ok").value(false);
    write_error(json, &failure);
    json.end_object();
    return json.text();
}

}  // namespace kalvenor::web
