// kalvenor-cli build-matrix --calibration CAL.binx --doses DE.csv [--gamma-dose GY[+-U]]
//     [--normalise holes|circle:MM] [--hole-pitch MM] --output MATRIX.csv
// Makes a correction matrix from a calibration measurement and writes it with its
// uncertainty and its holes' table, all three or none.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "calibration/build_matrix.hpp"
#include "calibration/matrix_files.hpp"
#include "cli/calibration_inputs.hpp"
#include "cli/cli_support.hpp"
#include "cli/commands.hpp"
#include "runtime/number_text.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/visible_text.hpp"

namespace kalvenor::cli {

namespace {

// The option callbacks fill this in while the command line is parsed, and run_build_matrix reads
// it afterwards. gamma_dose stays empty when --gamma-dose is not given.
struct BuildMatrixOptions {
    std::string calibration;
    std::string doses;
    std::string output;
    std::optional<calibration::GammaDose> gamma_dose;
    calibration::Normalisation normalisation;
};

// Reads a finite number above zero, or returns empty. The test is written as !(value > 0) rather
// than value <= 0 so that a NaN, for which every comparison is false, is refused along with zero
// and negatives; infinity passes that test and needs its own.
std::optional<double> positive_number(std::string_view text) {
    const std::optional<double> value = parse_decimal(text);
    if (!value || !(*value > 0) || *value == std::numeric_limits<double>::infinity()) {
        return std::nullopt;
    }
    return value;
}

// "10", "10+-0.2": the gamma dose in Gy and its standard uncertainty.
std::optional<calibration::GammaDose> parse_gamma_dose(std::string_view text) {
    // For "10+-0.2" the mark is found at 2, so the dose is read from "10" and the uncertainty from
    // offset 4, "0.2". Without the mark find gives npos, and substr(0, npos) is the whole text.
    const std::size_t plus_minus = text.find("+-");
    const std::optional<double> gray = positive_number(text.substr(0, plus_minus));
    if (!gray) return std::nullopt;
    calibration::GammaDose dose{.gray = *gray};
    if (plus_minus != std::string_view::npos) {
        const std::optional<double> u = parse_decimal(text.substr(plus_minus + 2));
        // Zero is accepted here, unlike for the dose itself: "10+-0" states an exactly known dose.
        // Negative values, NaN and infinity are refused, and with them the whole text.
        if (!u || !(*u >= 0) || *u == std::numeric_limits<double>::infinity()) {
            return std::nullopt;
        }
        dose.standard_uncertainty = *u;
    }
    return dose;
}

// "holes" or "circle:MM".
std::optional<std::optional<double>> parse_normalisation(std::string_view text) {
    // The two optionals mean different things: an empty outer one is text that could not be read,
    // an empty inner one is the valid choice "holes". Testing the result as a bool therefore asks
    // only whether the text was valid.
    if (text == "holes") return std::optional<double>{};
    constexpr std::string_view kCircle = "circle:";
    if (!text.starts_with(kCircle)) return std::nullopt;
    // "circle:5" leaves "5" after the prefix, so the diameter is 5 mm; "circle:0" and "circle:-1"
    // are refused by positive_number.
    const std::optional<double> diameter = positive_number(text.substr(kCircle.size()));
    if (!diameter) return std::nullopt;
    return std::optional<double>{*diameter};
}

// Puts the suffix between stem and extension and keeps the directory: out/m.csv with "_holes"
// becomes out/m_holes.csv. Only the last extension is split off, so a.b.csv becomes a.b_holes.csv,
// and a name without an extension simply ends in the suffix.
std::filesystem::path beside_output(const std::filesystem::path& output, std::string_view suffix) {
    return output.parent_path() / text_path(path_text(output.stem()) + std::string(suffix) +
                                            path_text(output.extension()));
}

// Returns the exit status: 0 on success, 1 after a failure was printed. The matrix is computed and
// all three texts are built in memory before the first output is opened, so bad input leaves
// existing outputs untouched.
int run_build_matrix(const BuildMatrixOptions& options, const std::string& version) {
    const std::optional<CalibrationInputs> in =
        read_calibration_inputs(options.calibration, options.doses);
    // The reader has already printed the failure, so nothing is added here.
    if (!in) return 1;

    calibration::BuildMatrixResult result;
    try {
        result = calibration::build_matrix(
            in->joined.grains,
            {.normalisation = options.normalisation, .gamma_dose = options.gamma_dose});
    } catch (const RunError& e) {
        // A failure of the computation is reported under the doses table's name, the calibration
        // file having been read and joined successfully by then.
        print_failure(options.doses, e);
        return 1;
    }
    // Only the file names go in, without their directories, and with control characters made
    // visible. The digests identify the exact bytes that were read.
    const calibration::BuildInputs inputs{
        .calibration_name = visible_text(path_text(text_path(options.calibration).filename())),
        .calibration_sha256 = in->calibration_sha256,
        .doses_name = visible_text(path_text(text_path(options.doses).filename())),
        .doses_sha256 = in->doses_sha256,
        .version = version,
        .rows_read = in->doses.rows_read,
        .left_out = in->joined.left_out,
    };
    const calibration::MatrixFileTexts texts = calibration::matrix_file_texts(result, inputs);

    const std::filesystem::path matrix_path = text_path(options.output);
    // The texts are held by pointer, so `texts` must outlive this list. The order matters too: the
    // closing message names the files by index.
    const std::vector<std::pair<std::filesystem::path, const std::string*>> files{
        {matrix_path, &texts.matrix},
        {beside_output(matrix_path, "_uncertainty"), &texts.uncertainty},
        {beside_output(matrix_path, "_holes"), &texts.holes},
    };
    // Names the file being worked on, for the failure message. It is declared outside the try
    // block so that the handler can still read it.
    std::string current = options.output;
    try {
        // All three made and written before any is put in place.
        std::vector<std::unique_ptr<AtomicOutput>> outputs;
        std::vector<FileIdentity> keep;
        if (in->doses_identity) keep.push_back(*in->doses_identity);
        for (const auto& [path, text] : files) {
            current = path_text(path);
            const std::optional<FileIdentity> target = identity_of(path);
            // The first test is needed because two empty optionals compare equal: without it, an
            // output that does not exist yet would be refused whenever the doses table has no
            // identity. Comparing identities instead of path texts also catches the doses table
            // under another spelling of its path.
            if (target && target == in->doses_identity) {
                fail(FailureCode::CannotCreate,
                     kalvenor::msg::cannot_create_file(current, AtomicOutput::kItIsTheInput));
            }
            // The doses table is no leftover, whatever its name.
            outputs.push_back(std::make_unique<AtomicOutput>(path, in->calibration_identity, keep));
            outputs.back()->write(text->data(), text->size());
        }
        // A separate loop, because committing inside the first one would put the matrix in place
        // before the other two files had been written. `current` is set again so that a failed
        // commit names its own target.
        for (auto& output : outputs) {
            current = path_text(output->target());
            output->commit();
        }
    } catch (const RunError& e) {
        print_failure(current, e);
        return 1;
    }
    // Printed only after every commit succeeded. If stdout then fails, the status is 1 although
    // the three files are in place.
    std::cout << calibration::build_summary_text(result, inputs);
    std::cout << "Written: " << visible_text(path_text(files[0].first)) << ", "
              << visible_text(path_text(files[1].first)) << ", "
              << visible_text(path_text(files[2].first)) << '\n';
    return flush_stdout_or_report() ? 0 : 1;
}

}  // namespace

// Registers the subcommand; nothing is read or written until its callback runs. The options live
// in a shared_ptr because the callbacks run during parsing, after this function has returned.
// exit_status is held by reference and must outlive the parse.
void add_build_matrix_command(CLI::App& app, int& exit_status, const std::string& version) {
    auto options = std::make_shared<BuildMatrixOptions>();
    CLI::App* command = app.add_subcommand(
        "build-matrix",
        "Make a correction matrix from a calibration measurement (grains given one known, "
        "uniform dose; each grain's equivalent dose tells how strongly the source irradiates "
        "its hole) and write it with its standard uncertainty and a table of the holes");
    add_calibration_options(*command, options->calibration, options->doses);
    command
        ->add_option_function<std::string>(
            "--gamma-dose",
            [options](const std::string& text) { options->gamma_dose = parse_gamma_dose(text); },
            "The gamma dose given, in Gy, optionally with its standard uncertainty (10+-0.2): "
            "the summary then states the source's mean dose rate")
        ->type_name("GY[+-U]")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // An empty string tells CLI11 that the value is valid; any other text is its error
                // message. The validator runs before the option's function, which then parses the
                // same text again.
                return parse_gamma_dose(value) ? ""
                                               : "must be a positive dose such as 10 or 10+-0.2";
            },
            ""));
    command
        ->add_option_function<std::string>(
            "--normalise",
            [options](const std::string& text) {
                // The dereference relies on the check below having refused unreadable text first.
                // It removes the outer optional only, so "holes" stores an empty diameter and
                // "circle:5" stores 5.
                options->normalisation.circle_diameter_mm = *parse_normalisation(text);
            },
            "The area whose mean dose rate is 1: the 100 holes of the grain grid (default), or "
            "a circle of the given diameter in mm about the disc centre")
        ->type_name("holes|circle:MM")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return parse_normalisation(value) ? ""
                                                  : "must be holes or circle:MM, e.g. circle:5";
            },
            ""));
    command
        ->add_option_function<std::string>(
            "--hole-pitch",
            [options](const std::string& text) {
                // Here too the check has run first, so the optional holds a value. The pitch is
                // stored whichever normalisation is chosen.
                options->normalisation.hole_pitch_mm = *positive_number(text);
            },
            "Distance between neighbouring holes in mm (default 0.6), for --normalise circle:MM")
        ->type_name("MM")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return positive_number(value) ? "" : "must be a positive number of mm";
            },
            ""));
    command
        ->add_option("--output", options->output,
                     "The matrix to write (CSV); beside it NAME_uncertainty.csv and NAME_holes.csv")
        ->required();
    // `version` is copied into the callback, since the caller's string need not live until the
    // parse.
    command->callback(
        [options, &exit_status, version] { exit_status = run_build_matrix(*options, version); });
}

}  // namespace kalvenor::cli
