// correct_bin(): each data file corrected as the command-line tool's `correct` does:
// the corrected file beside it, then on request its report and factors table, each
// written whole or not at all.

#include <Rcpp.h>

#include <optional>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/corrected_copy_name.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/output_plan.hpp"
#include "binfile/pass_failure.hpp"
#include "binfile/pass_messages.hpp"
#include "r_glue.h"
#include "runtime/path_text.hpp"
#include "runtime/read_only_file.hpp"

using namespace kalvenor;

namespace {

// What an R user sets to correct a corrected copy all the same.
constexpr const char* kAgainArgument = "Set again = TRUE to correct it all the same.";

// The row's fields for a file that failed: nothing of it was written.
Rcpp::List failed(const Rcpp::List& error) {
    return Rcpp::List::create(Rcpp::Named("status") = "failed", Rcpp::Named("error") = error);
}

}  // namespace

// The collision lines of the call followed by the refusal, or an empty vector when
// the call may go ahead. `matrix_file` is empty for a matrix that came from no file.
// [[Rcpp::export]]
Rcpp::CharacterVector kv_call_refusal(std::string matrix_file, std::vector<std::string> files,
                                      bool statistics, bool factors) {
    std::vector<std::string> lines = output_collisions(CallFiles{
        .matrix = matrix_file, .data_files = files, .statistics = statistics, .factors = factors});
    if (!lines.empty()) lines.emplace_back(msg::kCallRefused);
    return Rcpp::wrap(lines);
}

// NULL, or the failure of a file named like a corrected copy, which correct_bin()
// corrects only with again = TRUE: correcting it again multiplies every dose twice.
// [[Rcpp::export]]
Rcpp::RObject kv_corrected_copy_refusal(std::string file) {
    if (!named_like_corrected_copy(file)) return R_NilValue;
    Rcpp::List error =
        r::error_fields(file, FailureCode::NamedLikeCorrectedCopy, msg::kNamedLikeCorrectedCopy);
    error["message"] = Rcpp::as<std::string>(error["message"]) + " " + kAgainArgument;
    return error;
}

// One file's pass: list(status = "corrected" | "incomplete" | "failed", corrected,
// report, factors, counts, warnings, error). "incomplete": the corrected file is in
// place but its report or factors table could not be written (`error` says why).
// `inputs`: every file the call reads (its data files and matrix file), which the
// clean-up of a killed pass's leftovers leaves alone whatever their names.
// [[Rcpp::export]]
Rcpp::List kv_correct_file(std::string file, Rcpp::NumericMatrix values, bool statistics,
                           bool factors, SEXP decimal_separator, SEXP progress,
                           std::vector<std::string> inputs) {
    const char32_t separator = r::decimal_separator_from(decimal_separator);
    std::vector<FileIdentity> keep;
    for (const std::string& input : inputs)
        if (const auto identity = identity_of(text_path(input))) keep.push_back(*identity);
    CorrectionOptions pass{.statistics = statistics, .decimal_separator = separator, .keep = keep};
    pass.progress = r::progress_hook(progress);
    // The factors table goes to its own all-or-nothing file, made once the corrected
    // file's name is known and put in place after it.
    std::optional<AtomicOutput> factors_file;
    if (factors) {
        pass.factors = [&factors_file, &keep](const std::filesystem::path& corrected,
                                              const FileIdentity& input) -> TextSink {
            factors_file.emplace(factors_file_path(corrected), input, keep);
            return [&factors_file](std::string_view chunk) {
                factors_file->write(chunk.data(), chunk.size());
            };
        };
    }

    CorrectionOutcome outcome;
    try {
        outcome = correct_bin_file(text_path(file), r::correction_matrix_from(values), pass);
    } catch (const RunError& e) {
        return failed(r::error_fields(file, e));
    } catch (const std::bad_alloc& e) {
        return failed(r::error_fields(file, FailureCode::OutOfMemory, e.what()));
    }
    if (const std::optional<FailureReport> failure = outcome_failure(outcome))
        return failed(r::error_fields(file, *failure));

    // The corrected file is in place: it stays whatever happens to the files beside it.
    std::vector<std::string> warnings;
    if (outcome.counts.corrected == 0) warnings.emplace_back(msg::kNothingCorrected);
    for (const BorrowedGeometry& b : outcome.borrowed_geometry)
        warnings.push_back(msg::borrowed_geometry(b));
    Rcpp::RObject error;  // NULL: none
    std::string report_path;
    if (statistics) {
        const std::filesystem::path report = statistics_file_path(outcome.output);
        try {
            AtomicOutput out(report, outcome.input);
            out.write(outcome.report.data(), outcome.report.size());
            out.commit();
            report_path = path_text(report);
        } catch (const RunError& e) {
            error = r::error_fields(path_text(report), e);
        }
    }
    std::string factors_path;
    if (factors_file) {
        try {
            factors_file->commit();
            factors_path = path_text(factors_file->target());
        } catch (const RunError& e) {
            if (error.isNULL()) error = r::error_fields(path_text(factors_file->target()), e);
        }
    }
    return Rcpp::List::create(
        Rcpp::Named("status") = error.isNULL() ? "corrected" : "incomplete",
        Rcpp::Named("corrected") = path_text(outcome.output), Rcpp::Named("report") = report_path,
        Rcpp::Named("factors") = factors_path,
        Rcpp::Named("records_corrected") = static_cast<double>(outcome.counts.corrected),
        Rcpp::Named("records_copied") = static_cast<double>(outcome.counts.unchanged),
        Rcpp::Named("disc_groups") = static_cast<double>(outcome.counts.groups),
        Rcpp::Named("warnings") = Rcpp::wrap(warnings), Rcpp::Named("error") = error);
}
