// kalvenor-cli correct --matrix FILE [--stats] [--factors] [--decimal-separator C] BINFILE...
// Corrects each data file in turn as the window does, writing the corrected copy
// beside it and, on request, the statistics report and the factors table beside that.

#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/corrected_copy_name.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/output_plan.hpp"
#include "binfile/pass_failure.hpp"
#include "binfile/pass_messages.hpp"
#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "cli/interrupt_guard.hpp"
#include "cli/progress_bar.hpp"
#include "cli/shown_path.hpp"
#include "runtime/path_text.hpp"
#include "runtime/visible_text.hpp"

namespace kalvenor::cli {

namespace {

constexpr std::string_view kInterruptedMidPass =
    "Interrupted: the file being corrected was left as it was.";

struct CorrectOptions {
    std::string matrix;
    std::vector<std::string> files;
    bool statistics = false;
    bool factors = false;
    bool again = false;  // correct files named like corrected copies too
    char32_t decimal_separator = U'.';
};

// Prints what a successful pass did: the success line and its summary on stdout,
// its warnings on stderr.
void print_success(const std::string& file, const CorrectionOutcome& outcome) {
    std::cout << visible_text(msg::corrected_file_stored(shown_path(path_text(outcome.output))))
              << '\n'
              << msg::pass_summary(outcome.counts) << '\n';
    for (const std::string& warning : msg::pass_warnings(outcome.counts, outcome.borrowed_geometry))
        print_warning(file, warning);
    std::cout.flush();
}

// The files the call reads: however they are named, none may be taken for a leftover
// of a killed pass and removed.
std::vector<FileIdentity> inputs_of(const CorrectOptions& options) {
    std::vector<FileIdentity> inputs;
    for (const std::string& file : options.files)
        if (const auto identity = identity_of(text_path(file))) inputs.push_back(*identity);
    if (const auto identity = identity_of(text_path(options.matrix))) inputs.push_back(*identity);
    return inputs;
}

// Corrects one file; true when it was corrected with everything asked for. Throws
// Interrupted when a signal stopped the pass before the corrected file was in place.
bool correct_one(const std::string& file, const CorrectionMatrix& matrix,
                 const CorrectOptions& options, const std::vector<FileIdentity>& inputs) {
    if (!options.again && named_like_corrected_copy(file)) {
        print_failure(file, FailureCode::NamedLikeCorrectedCopy,
                      std::string(msg::kNamedLikeCorrectedCopy) + ' ' +
                          std::string(msg::kCorrectAgainOption));
        return false;
    }
    ProgressBar bar(visible_text(shown_path(file)));
    CorrectionOptions pass{.statistics = options.statistics,
                           .decimal_separator = options.decimal_separator,
                           .keep = inputs};
    pass.progress = [&bar](std::uint64_t done, std::uint64_t total) {
        InterruptGuard::check();
        bar.show(done, total);
    };
    // The factors table goes to its own all-or-nothing file, made once the corrected
    // file's name is known and put in place after it.
    std::optional<AtomicOutput> factors_file;
    if (options.factors) {
        pass.factors = [&factors_file, &inputs](const std::filesystem::path& corrected,
                                                const FileIdentity& input) -> TextSink {
            factors_file.emplace(factors_file_path(corrected), input, inputs);
            return [&factors_file](std::string_view chunk) {
                factors_file->write(chunk.data(), chunk.size());
            };
        };
    }

    CorrectionOutcome outcome;
    try {
        outcome = correct_bin_file(text_path(file), matrix, pass);
    } catch (const RunError& e) {
        bar.clear();
        print_failure(file, e);
        return false;
    } catch (const Interrupted&) {
        bar.clear();
        throw;
    } catch (const std::bad_alloc& e) {
        bar.clear();
        print_failure(file, FailureCode::OutOfMemory, e.what());
        return false;
    } catch (const std::exception& e) {
        bar.clear();
        print_failure(file, FailureCode::Internal, e.what());
        return false;
    }
    bar.clear();

    if (const std::optional<FailureReport> failure = outcome_failure(outcome)) {
        print_failure(file, *failure);
        return false;
    }
    // The corrected file is in place: it stays whatever happens to the files beside it.
    print_success(file, outcome);
    bool complete = true;
    if (options.statistics) {
        const std::filesystem::path report = statistics_file_path(outcome.output);
        try {
            AtomicOutput out(report, outcome.input, inputs);
            out.write(outcome.report.data(), outcome.report.size());
            out.commit();
        } catch (const RunError& e) {
            print_failure(path_text(report), e);
            complete = false;
        }
    }
    if (factors_file) {
        try {
            factors_file->commit();
        } catch (const RunError& e) {
            print_failure(path_text(factors_file->target()), e);
            complete = false;
        }
    }
    return complete;
}

// "Interrupted: 2 files were not corrected, from c.bin on." for the files from
// `first` on.
void print_not_begun(const std::vector<std::string>& files, std::size_t first) {
    const std::size_t left = files.size() - first;
    std::cerr << "Interrupted: " << left << (left == 1 ? " file was" : " files were")
              << " not corrected, from " << visible_text(shown_path(files[first])) << " on.\n";
}

int run_correct(const CorrectOptions& options) {
    const std::optional<CorrectionMatrix> matrix =
        read_matrix_or_report(options.matrix, options.decimal_separator);
    if (!matrix) return 1;
    const std::vector<std::string> collisions =
        output_collisions(CallFiles{.matrix = options.matrix,
                                    .data_files = options.files,
                                    .statistics = options.statistics,
                                    .factors = options.factors});
    if (!collisions.empty()) {
        for (const std::string& line : collisions)
            std::cerr << visible_text(line) << '\n';
        std::cerr << msg::kCallRefused << '\n';
        return 1;
    }
    int status = 0;
    // On its way out the guard raises a signal that came again, so that the program
    // ends as the signal asks.
    const InterruptGuard guard;
    const std::vector<FileIdentity> inputs = inputs_of(options);
    std::size_t next = 0;  // the first file not begun
    while (next < options.files.size()) {
        // A signal that came after a file was put in place stops before the next one;
        // so does standard output that takes no more (its reader has gone): what is
        // stored could no longer be told.
        if (InterruptGuard::interrupted() || !std::cout) break;
        const std::string& file = options.files[next++];
        try {
            if (!correct_one(file, *matrix, options, inputs)) status = 1;
        } catch (const Interrupted&) {
            print_failure(file, FailureCode::Interrupted, kInterruptedMidPass);
            status = 1;
            break;
        }
    }
    if (!flush_stdout_or_report()) status = 1;
    if (next < options.files.size()) {
        print_not_begun(options.files, next);
        status = 1;
    }
    return status;
}

}  // namespace

void add_correct_command(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<CorrectOptions>();
    CLI::App* command = app.add_subcommand(
        "correct",
        "Write a corrected copy of each BIN/BINX file beside it (<name>_UniCorr.BIN for versions "
        "3 and 4, <name>_UniCorr.binx for 6, 7 and 8), with every single-grain dose multiplied "
        "by the correction factor under its grain");
    command
        ->add_option("--matrix", options->matrix,
                     "Correction-matrix file (CSV), read once for all files")
        ->required()
        ->type_name("FILE");
    command->add_flag("--stats", options->statistics,
                      "Also write the disc-position statistics report of each file to "
                      "<name>_UniCorr_statistics.csv");
    command->add_flag("--factors", options->factors,
                      "Also write the factor applied to each corrected record to "
                      "<name>_UniCorr_factors.csv: record,offset,run,set,position,grain,x,y,"
                      "row,column,factor,dose_before,dose_after");
    command->add_flag("--again", options->again,
                      "Also correct files whose name ends in _UniCorr (before the extension), "
                      "which are refused otherwise: they look like corrected copies, whose doses "
                      "would be multiplied a second time");
    add_decimal_separator_option(*command, options->decimal_separator,
                                 "the matrix values and of the report's overall values line");
    command->add_option("BINFILE", options->files, "BIN/BINX data files to correct")->required();
    command->footer(
        "For each file corrected, stdout gets the success line and a summary (records "
        "corrected, disc groups, records copied unchanged); warnings go to stderr. A file that "
        "fails is reported on stderr and leaves no corrected file (an earlier one stays as it "
        "was); the next file is corrected all the same. A file whose name ends in _UniCorr is "
        "refused unless --again is given. Nothing at all is corrected when the call would write "
        "over one of its own inputs (the matrix included) or write one path for two files. Exit "
        "status: 0 all corrected, 1 a file failed, 2 wrong "
        "usage; " +
        std::string(kCorrectStopHelp));
    command->callback([options, &exit_status] { exit_status = run_correct(*options); });
}

}  // namespace kalvenor::cli
