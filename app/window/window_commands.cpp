#include "app/window/window_commands.hpp"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/window/command_runner.hpp"
#include "app/window/window_texts.hpp"
#include "binfile/corrected_copy_name.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/pass_failure.hpp"
#include "binfile/pass_messages.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "runtime/path_text.hpp"
#include "runtime/read_only_file.hpp"

namespace kalvenor::app {

namespace {

// Each line of the warnings box, as `kalvenor-cli info` words them.
constexpr std::string_view kWarningPrefix = "Warning: ";

// The busy cursor for as long as the guard lives, on every way out.
class BusyCursor {
  public:
    explicit BusyCursor(FormView& form) : form_(form) { form_.begin_busy(); }
    ~BusyCursor() { form_.end_busy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    FormView& form_;
};

// The files a correction reads, as they are named now: whatever their names, none may be
// taken for a leftover of a killed pass and removed.
std::vector<FileIdentity> inputs_of(std::initializer_list<std::filesystem::path> files) {
    std::vector<FileIdentity> inputs;
    for (const std::filesystem::path& file : files)
        if (const auto identity = identity_of(file)) inputs.push_back(*identity);
    return inputs;
}

}  // namespace

void read_matrix_command(const CommandContext& context, FileOpenDialog& dlgCSV,
                         std::optional<CorrectionMatrix>& CorrMatrix,
                         std::filesystem::path& matrix_file) {
    run_command(context.services, context.caption, [&] {
        const std::optional<std::string> file = dlgCSV.execute(context.services);
        if (!file) return;
        // The reader returns a whole matrix or throws: a failed read leaves the matrix
        // in use and the label naming its file as they were.
        CorrMatrix = read_correction_matrix(text_path(*file), locale_decimal_separator());
        matrix_file = text_path(*file);
        context.form.set_correction_file_text(std::string(text::kCorrectionFilePrefix) + *file);
    });
}

void correct_file_command(const CommandContext& context, FileOpenDialog& dlgBIN,
                          const std::optional<CorrectionMatrix>& CorrMatrix,
                          const std::filesystem::path& matrix_file) {
    WindowServices& services = context.services;
    run_command(services, context.caption, [&] {
        const bool shift_held = services.shift_held();
        if (!CorrMatrix) {
            services.show_error(context.caption, text::kReadMatrixFirst);
            return;
        }
        const std::optional<std::string> file = dlgBIN.execute(services);
        if (!file) return;
        // A file named like a corrected copy goes on only when the user says Yes.
        if (named_like_corrected_copy(*file) &&
            !services.ask_yes_no(context.caption,
                                 *file + "\n\n" + std::string(msg::kNamedLikeCorrectedCopy) +
                                     "\n\n" + std::string(msg::kCorrectAgainQuestion))) {
            return;
        }

        const CorrectionOptions options{.statistics = shift_held,
                                        .decimal_separator = locale_decimal_separator(),
                                        .keep = inputs_of({text_path(*file), matrix_file})};
        CorrectionOutcome outcome;
        {
            const BusyCursor busy(context.form);
            outcome = correct_bin_file(text_path(*file), *CorrMatrix, options);
        }

        // The windows show a failure's exact text and nothing else.
        if (const std::optional<FailureReport> failure = outcome_failure(outcome)) {
            services.show_error(context.caption, failure->text);
            return;
        }
        if (shift_held) {
            context.form.show_report(outcome.report);
        } else {
            context.form.hide_report();  // its text stays as it was
        }
        services.show_information(context.caption,
                                  msg::corrected_file_stored(path_text(outcome.output)));
        // What the pass did that the user must know of (a disc corrected with another
        // disc's geometry), in a box of its own after the success box.
        const std::vector<std::string> warnings =
            msg::pass_warnings(outcome.counts, outcome.borrowed_geometry);
        if (!warnings.empty()) {
            std::string text;
            for (const std::string& warning : warnings)
                text += (text.empty() ? "" : "\n") + std::string(kWarningPrefix) + warning;
            services.show_warning(context.caption, text);
        }
    });
}

}  // namespace kalvenor::app
