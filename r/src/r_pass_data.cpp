// disc_statistics() and grain_factors(): a correction pass run for its data alone.
// The corrected bytes are thrown away and nothing is written anywhere; the report's
// numbers and the factors table come back as R columns.

#include <Rcpp.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/input_file.hpp"
#include "binfile/pass_failure.hpp"
#include "binfile/pass_messages.hpp"
#include "r_glue.h"
#include "runtime/path_text.hpp"

using namespace kalvenor;

namespace {

class DiscardSink final : public ByteSink {
  public:
    void write(const void*, std::size_t) override {}
};

// The factors table's lines as columns, read as they arrive. The table writes
// integers in decimal, the factor in the shortest form that reads back to the same
// double and the doses in the shortest that reads back to the same 32-bit float, so
// from_chars, into a float for the doses, gives back the very numbers of the pass.
class FactorsColumns {
  public:
    // A chunk may end anywhere in a line. After "h\n1,2" the header is dropped and "1,2" is kept;
    // a next chunk "3\n" completes it as the row "1,23".
    void take(std::string_view chunk) {
        partial_ += chunk;
        std::size_t start = 0;
        for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // This view points into `partial_` and holds only until the erase below; add() stores
            // numbers, not text.
            const std::string_view line(partial_.data() + start, end - start);
            if (header_seen_) add(line);
            // Kept as a member because the header's newline may arrive in a later chunk than its
            // first characters.
            header_seen_ = true;
        }
        // Erased once after the loop, which spares moving the remaining text for each line. What
        // follows the last newline waits for the next chunk; without a newline it never becomes a
        // row.
        partial_.erase(0, start);
    }

    // The vectors are copied into R vectors, so the list does not depend on this object
    // afterwards. Those in `numbers_` become numeric columns and those in `integers_` integer
    // ones, interleaved here to restore the table's column order.
    Rcpp::List columns() const {
        return Rcpp::List::create(
            Rcpp::Named("RECORD") = numbers_[0], Rcpp::Named("OFFSET") = numbers_[1],
            Rcpp::Named("RUN") = integers_[0], Rcpp::Named("SET") = integers_[1],
            Rcpp::Named("POSITION") = integers_[2], Rcpp::Named("GRAIN") = integers_[3],
            Rcpp::Named("X") = integers_[4], Rcpp::Named("Y") = integers_[5],
            Rcpp::Named("ROW") = integers_[6], Rcpp::Named("COLUMN") = integers_[7],
            Rcpp::Named("FACTOR") = numbers_[2], Rcpp::Named("DOSE_BEFORE") = numbers_[3],
            Rcpp::Named("DOSE_AFTER") = numbers_[4]);
    }

  private:
    // `Number` is the type the text is parsed as, before widening to double. It matters for doses:
    // "0.1" read as a float and widened is 0.10000000149..., the value the pass held, while read
    // straight as a double it would be a different number.
    template <typename Number>
    static double number(std::string_view text) {
        // Non-finite values are matched by exact spelling, so from_chars is left with the finite
        // ones.
        if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (text == "Inf") return std::numeric_limits<double>::infinity();
        if (text == "-Inf") return -std::numeric_limits<double>::infinity();
        Number value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    // record,offset,run,set,position,grain,x,y,row,column,factor,dose_before,dose_after
    void add(std::string_view line) {
        std::size_t field = 0;
        // The `<=` lets an empty field after a final comma count: "1,2," has three fields. After
        // the last field `start` is size + 1, which ends the loop.
        for (std::size_t start = 0; start <= line.size(); ++field) {
            std::size_t end = line.find(',', start);
            if (end == std::string_view::npos) end = line.size();
            const std::string_view text = line.substr(start, end - start);
            if (field < 2) {
                numbers_[field].push_back(number<double>(text));
            } else if (field < 10) {
                int value = 0;
                std::from_chars(text.data(), text.data() + text.size(), value);
                // Field 2, the run, goes to integers_[0] and field 9, the column, to integers_[7].
                integers_[field - 2].push_back(value);
            } else if (field == 10) {
                numbers_[2].push_back(number<double>(text));
            } else if (field < 13) {
                // Fields 11 and 12, the doses, go to numbers_[3] and numbers_[4], after the factor
                // at 2. Fields from 13 on are ignored.
                numbers_[field - 8].push_back(number<float>(text));
            }
            start = end + 1;
        }
    }

    // The unfinished line carried from one chunk to the next.
    std::string partial_;
    bool header_seen_ = false;
    // The index order here is what add() fills and columns() names; a change to one needs the same
    // change in the other two.
    std::vector<double> numbers_[5];  // record, offset, factor, dose before, dose after
    std::vector<int> integers_[8];    // run, set, position, grain, x, y, row, column
};

// NA marks a value that was not computed, which R can tell apart from a NaN that a computation
// gave.
double or_na(const std::optional<double>& value) {
    return value ? *value : NA_REAL;
}

// One row per position that holds discs.
Rcpp::List position_columns(const StatisticsData& data) {
    std::vector<int> position, discs;
    std::vector<double> x_mean, x_se, x_sd, y_mean, y_se, y_sd, angle_mean, angle_se, angle_sd,
        diff_mean, diff_se, diff_sd, critical, x_ratio, y_ratio, t, p;
    // Held as int, not bool, because R's logical has a third state: NA_LOGICAL is an int that a
    // bool could not hold.
    std::vector<int> outlier;
    for (const PositionReport& r : data.positions) {
        position.push_back(r.position);
        discs.push_back(static_cast<int>(r.discs.size()));
        // Optional: a position may have discs but no statistics. Each column then gets NA instead
        // of being skipped, so that all columns keep one entry per position and stay aligned.
        const auto& s = r.statistics;
        // Appends one summary's mean, standard error and deviation to its three columns; the
        // member pointer says which summary of the position to take.
        const auto put = [&s](std::vector<double>& mean, std::vector<double>& se,
                              std::vector<double>& sd, Summary PositionStatistics::*which) {
            mean.push_back(s ? ((*s).*which).mean : NA_REAL);
            se.push_back(s ? ((*s).*which).se : NA_REAL);
            sd.push_back(s ? ((*s).*which).sd : NA_REAL);
        };
        put(x_mean, x_se, x_sd, &PositionStatistics::x);
        put(y_mean, y_se, y_sd, &PositionStatistics::y);
        put(angle_mean, angle_se, angle_sd, &PositionStatistics::angle);
        put(diff_mean, diff_se, diff_sd, &PositionStatistics::diff);
        critical.push_back(s ? s->critical : NA_REAL);
        // Two levels can be missing, the statistics as a whole and the ratio within them; both end
        // as NA.
        x_ratio.push_back(s ? or_na(s->x_test.ratio) : NA_REAL);
        y_ratio.push_back(s ? or_na(s->y_test.ratio) : NA_REAL);
        outlier.push_back(s ? static_cast<int>(s->outlier) : NA_LOGICAL);
        t.push_back(s ? or_na(s->diff_test.t) : NA_REAL);
        p.push_back(s ? or_na(s->diff_test.p) : NA_REAL);
    }
    Rcpp::List columns = Rcpp::List::create(
        Rcpp::Named("POSITION") = position, Rcpp::Named("discs") = discs,
        Rcpp::Named("x_mean") = x_mean, Rcpp::Named("x_se") = x_se, Rcpp::Named("x_sd") = x_sd,
        Rcpp::Named("y_mean") = y_mean, Rcpp::Named("y_se") = y_se, Rcpp::Named("y_sd") = y_sd,
        Rcpp::Named("angle_mean") = angle_mean, Rcpp::Named("angle_se") = angle_se,
        Rcpp::Named("angle_sd") = angle_sd, Rcpp::Named("diff_mean") = diff_mean,
        Rcpp::Named("diff_se") = diff_se, Rcpp::Named("diff_sd") = diff_sd,
        Rcpp::Named("critical") = critical, Rcpp::Named("x_ratio") = x_ratio,
        Rcpp::Named("y_ratio") = y_ratio);
    // Converted explicitly, since a vector of int would reach R as an integer column. Assigning to
    // a new name appends it, so these three columns follow y_ratio in this order.
    columns["outlier"] = Rcpp::LogicalVector(outlier.begin(), outlier.end());
    columns["diff_t"] = t;
    columns["diff_p"] = p;
    return columns;
}

// One row per disc, in file order.
Rcpp::List disc_columns(const StatisticsData& data) {
    // The six vectors grow together, one entry each per disc, so an index means the same disc in
    // all of them.
    std::vector<int> position, run, set;
    std::vector<double> x, y, angle;
    for (const PositionReport& r : data.positions) {
        for (const TDiscPos& d : r.discs) {
            position.push_back(d.pos);
            run.push_back(d.run);
            set.push_back(d.zet);
            x.push_back(d.x);
            y.push_back(d.y);
            angle.push_back(d.a);
        }
    }
    return Rcpp::List::create(Rcpp::Named("POSITION") = position, Rcpp::Named("RUN") = run,
                              Rcpp::Named("SET") = set, Rcpp::Named("x") = x, Rcpp::Named("y") = y,
                              Rcpp::Named("angle") = angle);
}

// One row, or none when there were too few changes of angle for the overall test.
Rcpp::List overall_columns(const StatisticsData& data) {
    std::vector<double> n, mean, se, sd, t, p;
    // Without an overall report the vectors stay empty, and R still gets all six columns, each of
    // length zero.
    if (data.overall) {
        const OverallReport& o = *data.overall;
        n.push_back(static_cast<double>(o.count));
        mean.push_back(o.statistics.diff.mean);
        se.push_back(o.statistics.diff.se);
        sd.push_back(o.statistics.diff.sd);
        t.push_back(or_na(o.statistics.diff_test.t));
        p.push_back(or_na(o.statistics.diff_test.p));
    }
    return Rcpp::List::create(Rcpp::Named("differences") = n, Rcpp::Named("diff_mean") = mean,
                              Rcpp::Named("diff_se") = se, Rcpp::Named("diff_sd") = sd,
                              Rcpp::Named("diff_t") = t, Rcpp::Named("diff_p") = p);
}

}  // namespace

// list(ok = TRUE, positions, discs, overall, factors) with the parts asked for, or
// list(ok = FALSE, error) when the pass fails as `correct` would.
// [[Rcpp::export]]
Rcpp::List kv_pass_data(std::string file, Rcpp::NumericMatrix values, bool statistics, bool factors,
                        SEXP decimal_separator, SEXP progress) {
    // Outside the try: a refused separator is raised as an R error at once and does not come back
    // as ok = FALSE.
    const char32_t separator = r::decimal_separator_from(decimal_separator);
    CorrectionOptions options{.statistics = statistics, .decimal_separator = separator};
    // An interrupt thrown by this hook is neither a RunError nor a bad_alloc, so it passes both
    // handlers below and ends the call.
    options.progress = r::progress_hook(progress);
    // Declared before the pass, as is the table, because the outputs hold a pointer to one and a
    // reference to the other while it runs.
    DiscardSink discard;
    FactorsColumns table;
    // The record layout is ignored: neither destination depends on it.
    const auto open_outputs = [&](BinRecordLayout) {
        return PassOutputs{
            .corrected = &discard,
            .factors = factors ? TextSink([&table](std::string_view chunk) { table.take(chunk); })
                               : TextSink()};
    };
    const auto error = [](const Rcpp::List& fields) {
        return Rcpp::List::create(Rcpp::Named("ok") = false, Rcpp::Named("error") = fields);
    };
    CorrectionOutcome outcome;
    try {
        // Opening the input and converting the matrix happen within the try as well, so a RunError
        // from either, such as a matrix of the wrong shape, is returned as a list like one from
        // the pass itself.
        const std::filesystem::path path = absolute_input_path(text_path(file));
        const InputFile input(path);
        outcome = correct_records(input, open_outputs, r::correction_matrix_from(values), options,
                                  path_text(path));
    } catch (const RunError& e) {
        return error(r::error_fields(file, e));
    } catch (const std::bad_alloc& e) {
        return error(r::error_fields(file, FailureCode::OutOfMemory, e.what()));
    }
    // A pass can also end without throwing and still have failed, which its outcome tells; this
    // has to be ruled out before any of the data is used.
    if (const std::optional<FailureReport> failure = outcome_failure(outcome))
        return error(r::error_fields(file, *failure));
    // Parts are added by name as they were asked for, so one that was not is absent from the list.
    Rcpp::List result = Rcpp::List::create(Rcpp::Named("ok") = true);
    if (statistics) {
        result["positions"] = position_columns(outcome.statistics);
        result["discs"] = disc_columns(outcome.statistics);
        result["overall"] = overall_columns(outcome.statistics);
    }
    // Read only now, when the pass has delivered its last chunk and the failures are ruled out, so
    // a partly filled table is never returned.
    if (factors) result["factors"] = table.columns();
    return result;
}
