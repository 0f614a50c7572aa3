// kalvenor-cli correct --matrix FILE [--stats] [--decimal-separator C] BINFILE...
// Corrects each data file in turn as the window does, writing the corrected copy
// beside it and, with --stats, the statistics report beside that.

#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "cli/interrupt_guard.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

namespace {

// Files smaller than this are done before a progress bar would be worth reading.
constexpr std::uint64_t kProgressFrom = std::uint64_t{64} << 20;
constexpr int kBarWidth = 30;

struct CorrectOptions {
    std::string matrix;
    std::vector<std::string> files;
    bool statistics = false;
    char32_t decimal_separator = U'.';
};

// "<file> [#######.......]  45%" on one line of stderr, redrawn as the pass goes.
class ProgressBar {
  public:
    explicit ProgressBar(std::string file) : file_(std::move(file)) {}
    ~ProgressBar() {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }

    void operator()(std::uint64_t done, std::uint64_t total) {
        if (total < kProgressFrom) return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == percent_) return;
        percent_ = percent;
        shown_ = true;
        const int filled = percent * kBarWidth / 100;
        std::cerr << '\r' << file_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] "
                  << percent << '%' << std::flush;
    }

  private:
    std::string file_;
    int percent_ = -1;
    bool shown_ = false;
};

// The report beside the corrected file: its path without the extension, then
// "_statistics.csv". Written whole or not at all.
std::filesystem::path statistics_path(const std::filesystem::path& corrected) {
    return corrected.parent_path() / (corrected.stem().string() + "_statistics.csv");
}

void write_statistics(const std::filesystem::path& path, const std::string& report) {
    AtomicOutput out(path);
    out.write(report.data(), report.size());
    out.commit();
}

// Corrects one file; true when it was corrected (and its report written).
bool correct_one(const std::string& file, const CorrectionMatrix& matrix,
                 const CorrectOptions& options) {
    ProgressBar bar(file);
    CorrectionOptions pass{.statistics = options.statistics,
                           .decimal_separator = options.decimal_separator};
    const bool show_bar = ::isatty(STDERR_FILENO) == 1;
    pass.progress = [&bar, show_bar](std::uint64_t done, std::uint64_t total) {
        InterruptGuard::check();
        if (show_bar) bar(done, total);
    };

    CorrectionOutcome outcome;
    try {
        outcome = correct_bin_file(file, matrix, pass);
    } catch (const RunError& e) {
        print_failure(file, e);
        return false;
    } catch (const std::exception& e) {  // out of memory and the like
        print_failure(file, e.what());
        return false;
    }

    switch (outcome.kind) {
        case CorrectionOutcome::Kind::UnsupportedVersion:
            print_failure(file, msg::unsupported_version(outcome.version));
            return false;
        case CorrectionOutcome::Kind::IncompleteDiscGroup:
            print_failure(file,
                          RunError(msg::kIncompleteDiscGroup).at_offset(outcome.group_offset));
            return false;
        case CorrectionOutcome::Kind::Corrected:
            break;
    }
    if (options.statistics) {
        const std::filesystem::path report = statistics_path(outcome.output);
        try {
            write_statistics(report, outcome.report);
        } catch (const RunError& e) {
            // The corrected file is in place and stays; only its report is missing.
            std::cout << msg::corrected_file_stored(outcome.output.string()) << '\n';
            print_failure(report.string(), e);
            return false;
        }
    }
    std::cout << msg::corrected_file_stored(outcome.output.string()) << std::endl;
    return true;
}

int run_correct(const CorrectOptions& options) {
    CorrectionMatrix matrix;
    try {
        matrix = read_correction_matrix(options.matrix, options.decimal_separator);
    } catch (const RunError& e) {
        print_failure(options.matrix, e);
        return 1;
    }
    int status = 0;
    const InterruptGuard guard;
    try {
        for (const std::string& file : options.files) {
            if (!correct_one(file, matrix, options)) status = 1;
            InterruptGuard::check();
        }
    } catch (const Interrupted&) {
        std::cout.flush();
        std::cerr << "Interrupted: the file being corrected was left as it was.\n";
        return 1;  // the guard raises the signal again on its way out
    }
    if (!std::cout.flush()) {
        print_failure("standard output", msg::kStreamWriteError);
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
    add_decimal_separator_option(*command, options->decimal_separator);
    command->add_option("BINFILE", options->files, "BIN/BINX data files to correct")->required();
    command->footer(
        "A file that fails is reported on stderr and leaves no corrected file (an earlier one "
        "stays as it was); the next file is corrected all the same. Exit status: 0 all "
        "corrected, 1 a file failed, 2 wrong usage.");
    command->callback([options, &exit_status] { exit_status = run_correct(*options); });
}

}  // namespace kalvenor::cli
