// kalvenor-demo: writes demo data for trying Kalvenor out and for its benchmark.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>

#include "cli/interrupt_guard.hpp"
#include "cli/program_arguments.hpp"
#include "demo/byte_size.hpp"
#include "demo/demo_binfile.hpp"
#include "demo/demo_calibration.hpp"
#include "demo/demo_matrix.hpp"
#include "demo/streamed_file.hpp"
#include "runtime/decimal_separator.hpp"
#include "runtime/path_text.hpp"
#include "runtime/utf8.hpp"

namespace {

using namespace kalvenor::demo;

// Puts a whole text into a file. commit() comes last, so an exception from write() leaves the file
// uncommitted.
void write_text(const std::string& path, const std::string& text) {
    StreamedFile out(kalvenor::text_path(path));
    out.write(text.data(), text.size());
    out.commit();
}

}  // namespace

int main(int raw_argc, char** raw_argv) {
    // Must outlive the parsing, since argc and argv below are taken from it.
    kalvenor::cli::ProgramArguments arguments(raw_argc, raw_argv);
    const int argc = arguments.argc();
    char** argv = arguments.argv();
    CLI::App app{
        "Writes demo data for Kalvenor: a correction matrix, a single-grain BIN/BINX "
        "file, and large files for the benchmark. The same command writes the same "
        "bytes every time.",
        "kalvenor-demo"};
    // Exactly one subcommand must be given, so one branch of the chain after parsing runs.
    app.require_subcommand(1);

    std::string matrix_path;
    // This default does not pass through the check below, which runs on given options; it has to
    // be text that decode_single_utf8 accepts, since that result is dereferenced.
    std::string separator_text = ".";
    CLI::App* matrix = app.add_subcommand("matrix", "Write a demo correction matrix (CSV)");
    matrix->add_option("OUT", matrix_path, "The CSV file to write")->required();
    matrix
        ->add_option("--decimal-separator", separator_text,
                     "Character between a value's integer part and its fraction (default '.'); "
                     "with ',' the fields end in semicolons instead of commas, as a spreadsheet "
                     "that writes decimal commas saves them")
        ->type_name("C")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // A refusal returned here becomes a parse error, so the program ends with 2 before
                // an output file is opened.
                return kalvenor::decimal_separator_refusal(value);
            },
            ""));

    std::string binfile_path;
    // An int here, narrowed to 16 bits when the file is written; the membership check keeps it
    // among five small values.
    int version = 8;
    CLI::App* binfile = app.add_subcommand(
        "binfile",
        "Write a demo single-grain data file: positions 1-24, two sets of runs, 100 grains "
        "per disc with slightly shifted and turned grids, whole-disc records among them");
    binfile->add_option("OUT", binfile_path, "The data file to write")->required();
    binfile
        ->add_option("--version", version,
                     "File version: 3 or 4 (272-byte headers), "
                     "6 or 7 (447), 8 (507); default 8")
        ->check(CLI::IsMember({3, 4, 6, 7, 8}));
    bool regions = false;
    binfile->add_flag("--regions", regions,
                      "Version 8 only: a camera reader's region-of-interest records (type 128) "
                      "before every disc run and at the end, some with RecordLength 0");

    std::string large_path;
    std::uint64_t size = 0;
    CLI::App* large =
        app.add_subcommand("large",
                           "Write a version-8 single-grain data file of about the given size, "
                           "streamed to disk (positions 1-48, run after run)");
    large->add_option("OUT", large_path, "The data file to write")->required();
    // The check runs before the option's function, so the function can dereference the parsed
    // size: text that does not parse has already ended the parse with an error. By the rule in the
    // help text, 256M is 268435456 bytes.
    large
        ->add_option_function<std::string>(
            "--size", [&size](const std::string& text) { size = *parse_byte_size(text); },
            "At least this many bytes; the file ends with the disc run that reaches it. "
            "A number with an optional K, M, G or T (powers of 1024): 256M, 1G")
        ->type_name("BYTES")
        ->required()
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return parse_byte_size(value) ? "" : "must be a size such as 4096, 256M or 1G";
            },
            ""));

    std::string calibration_path;
    std::string calibration_doses_path;
    // Options that are not given keep the defaults of this struct: ten discs, seed 1, version 8
    // and a uniform field. given_dose has no option here and stays 100.
    CalibrationDemoOptions calibration_options;
    CLI::App* calibration = app.add_subcommand(
        "calibration",
        "Write a demo calibration measurement: discs of grains all given one dose under a "
        "source of a known field, with the carousel's usual small offsets and turns, and the "
        "grains' equivalent doses as a CSV table");
    calibration->add_option("OUT", calibration_path, "The data file to write")->required();
    calibration
        ->add_option("--doses", calibration_doses_path,
                     "The doses table to write (CSV: POSITION, GRAIN, DE, DE.ERROR)")
        ->required();
    calibration
        ->add_option_function<std::string>(
            "--field",
            [&calibration_options](const std::string& text) {
                // Replaces the whole field, so parts left out of the text take their defaults:
                // bump:0.1 gets width 2 and centre 0.8, -0.5. The check has already parsed the
                // same text once, which makes the dereference valid.
                calibration_options.field = *parse_field(text);
            },
            "The source's field: uniform (default); linear:G (relative change G per mm along "
            "x, G/2 along y); radial:A or quadratic:A (relative change A from the centre to a "
            "corner hole); bump:A[,W[,X,Y]] (a bump of height A, W mm wide at half height, "
            "default 2, centred at X, Y mm, default 0.8, -0.5)")
        ->type_name("FIELD")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return parse_field(value) ? ""
                                          : "must be uniform, linear:G, radial:A, "
                                            "quadratic:A or bump:A[,W[,X,Y]]";
            },
            ""));
    // Zero is allowed and drops the DE.ERROR column from the table.
    calibration
        ->add_option("--scatter", calibration_options.scatter,
                     "Relative standard deviation of a grain's De (default 0.07)")
        ->check(CLI::Range(0.0, 0.5));
    // At 48 positions a set, 480 discs fill ten sets.
    calibration->add_option("--discs", calibration_options.discs, "Discs measured (default 10)")
        ->check(CLI::Range(1, 480));
    calibration->add_option("--seed", calibration_options.seed, "Seed of the scatter (default 1)");
    // A version outside the list is refused at parsing with exit code 2, ahead of the exception
    // write_calibration_demo throws when it finds no layout.
    calibration
        ->add_option("--version", calibration_options.version,
                     "File version: 3 or 4 (272-byte headers), 6 or 7 (447), 8 (507); default 8")
        ->check(CLI::IsMember({3, 4, 6, 7, 8}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a help request through the same exception type as an error. exit() prints
        // the text and returns 0 for help; other codes are folded into 2, which leaves 1 for
        // failures while writing.
        const int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }

    try {
        // Signals only note that they came while the guard lives; the file being
        // written stops at its next buffer, its temporary file is removed, and the
        // guard then ends the program as the signal asked.
        const kalvenor::cli::InterruptGuard guard;
        // The StreamedFile objects below are local to their branches, so they are destroyed before
        // the guard, also when an exception unwinds.
        if (matrix->parsed()) {
            write_text(matrix_path,
                       demo_matrix_text(*kalvenor::decode_single_utf8(separator_text)));
        } else if (binfile->parsed()) {
            StreamedFile out(kalvenor::text_path(binfile_path));
            write_demo_binfile(out, static_cast<std::uint16_t>(version), regions);
            out.commit();
        } else if (calibration->parsed()) {
            // Both files are made before either is put in place.
            StreamedFile out(kalvenor::text_path(calibration_path));
            // The doses are complete only when this returns, since each row is added as its
            // grain's record is written.
            const std::string doses = write_calibration_demo(out, calibration_options);
            StreamedFile table(kalvenor::text_path(calibration_doses_path));
            table.write(doses.data(), doses.size());
            // Both commits wait until the table is written, so a table that cannot be opened
            // leaves the data file uncommitted too.
            out.commit();
            table.commit();
        } else if (large->parsed()) {
            // Output passes through the StreamedFile's fixed buffer, so the file need not fit in
            // memory.
            StreamedFile out(kalvenor::text_path(large_path));
            write_large_binfile(out, size);
            out.commit();
        }
    } catch (const kalvenor::cli::Interrupted&) {
        return 1;  // not reached: the guard has raised the signal again
    } catch (const std::exception& e) {
        std::cerr << "kalvenor-demo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
