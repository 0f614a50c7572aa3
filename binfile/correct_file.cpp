// The correction pass from a data file on disk to the corrected file beside it.

#include <optional>

#include "binfile/atomic_output.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/input_file.hpp"
#include "runtime/path_text.hpp"

namespace kalvenor {

CorrectionOutcome correct_bin_file(const std::filesystem::path& input,
                                   const CorrectionMatrix& matrix,
                                   const CorrectionOptions& options) {
    const std::filesystem::path path = absolute_input_path(input);
    const InputFile in(path);
    std::filesystem::path output_path;
    std::optional<AtomicOutput> output;
    const auto open_outputs = [&](BinRecordLayout layout) {
        output_path = corrected_file_path(path, layout);
        output.emplace(output_path, in.identity(), options.keep);
        return PassOutputs{
            .corrected = &*output,
            .factors = options.factors ? options.factors(output_path, in.identity()) : TextSink()};
    };
    CorrectionOutcome outcome = correct_records(in, open_outputs, matrix, options, path_text(path));
    outcome.input = in.identity();
    if (outcome.kind != CorrectionOutcome::Kind::Corrected) return outcome;
    // The report came before the file is put in place, so that a report that fails
    // leaves no output either. (An unfinished output goes with `output`.)
    output->commit();
    outcome.output = output_path;
    return outcome;
}

}  // namespace kalvenor
