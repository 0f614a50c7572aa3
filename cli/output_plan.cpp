#include "cli/output_plan.hpp"

#include <filesystem>
#include <optional>

#include "binfile/correction_pass.hpp"
#include "binfile/input_file.hpp"
#include "runtime/path_text.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIsAnInput = "It is the input file";
constexpr std::string_view kWrittenTwice = "It is also written for";

// The paths a data file's pass writes, or none when it would fail before writing.
std::vector<fs::path> outputs_of(const std::string& file, const CallFiles& call) {
    try {
        const fs::path path = absolute_input_path(text_path(file));
        const std::optional<BinRecordLayout> layout = layout_for_version(InputFile(path).version());
        if (!layout) return {};
        const fs::path corrected = corrected_file_path(path, *layout);
        std::vector<fs::path> outputs{corrected};
        if (call.statistics) outputs.push_back(statistics_file_path(corrected));
        if (call.factors) outputs.push_back(factors_file_path(corrected));
        return outputs;
    } catch (const RunError&) {
        return {};  // its pass will say why
    }
}

// Whether two paths name one file: the same file where both lead to one (through a
// link of any kind), or the same name in the same folder where either is missing.
bool same_file(const fs::path& a, const fs::path& b) {
    const std::optional<FileIdentity> file_a = identity_of(a), file_b = identity_of(b);
    if (file_a && file_b) return *file_a == *file_b;
    const fs::path full_a = text_path(shown_path(a)), full_b = text_path(shown_path(b));
    if (full_a.filename() != full_b.filename()) return false;
    const std::optional<FileIdentity> folder_a = identity_of(full_a.parent_path()),
                                      folder_b = identity_of(full_b.parent_path());
    if (folder_a && folder_b) return *folder_a == *folder_b;
    return full_a.lexically_normal() == full_b.lexically_normal();
}

std::string collision(const std::string& writer, const fs::path& output, std::string_view reason,
                      const std::string& other = "") {
    std::string line = writer + ": " + msg::cannot_create_file(path_text(output), reason);
    if (!other.empty()) line += " " + other;
    return line;
}

}  // namespace

std::vector<std::string> output_collisions(const CallFiles& call) {
    std::vector<std::string> inputs = call.data_files;
    inputs.push_back(call.matrix);
    std::vector<std::vector<fs::path>> outputs;
    for (const std::string& file : call.data_files)
        outputs.push_back(outputs_of(file, call));

    std::vector<std::string> lines;
    for (std::size_t i = 0; i < call.data_files.size(); ++i) {
        const std::string& writer = call.data_files[i];
        for (const fs::path& output : outputs[i]) {
            for (std::size_t j = 0; j < inputs.size(); ++j) {
                if (!same_file(output, text_path(inputs[j]))) continue;
                // A file's own input needs no naming: the line starts with it.
                lines.push_back(collision(writer, output, kIsAnInput, i == j ? "" : inputs[j]));
            }
            // Against the files before it, so that each pair is named once.
            for (std::size_t k = 0; k < i; ++k) {
                for (const fs::path& earlier : outputs[k]) {
                    if (same_file(output, earlier)) {
                        lines.push_back(
                            collision(writer, output, kWrittenTwice, call.data_files[k]));
                    }
                }
            }
        }
    }
    return lines;
}

}  // namespace kalvenor::cli
