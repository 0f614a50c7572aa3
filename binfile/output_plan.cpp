#include "binfile/output_plan.hpp"

#include <filesystem>
#include <optional>

#include "binfile/atomic_output.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/input_file.hpp"
#include "runtime/path_text.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"

namespace kalvenor {

namespace {

namespace fs = std::filesystem;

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

// Where a path leads, looked up once: every path is compared with many others, and
// each look-up opens the file on some systems.
struct Place {
    std::optional<FileIdentity> file;
    fs::path name;  // in its folder, as that folder's file system tells names apart
    std::optional<FileIdentity> folder;
    fs::path normal_folder;  // the folder's full path, lexically normal
};

Place place_of(const fs::path& path) {
    const fs::path full = text_path(shown_path(path));
    const fs::path folder = full.parent_path();
    return {identity_of(path), folded_name(folder, full.filename()), identity_of(folder),
            folder.lexically_normal()};
}

// Whether two paths name one file: the same file where both lead to one (through a
// link of any kind), or where either is missing, names the folder's file system
// takes for one (by case, trailing dots, ...) in the same folder.
bool same_file(const Place& a, const Place& b) {
    if (a.file && b.file) return *a.file == *b.file;
    if (a.name != b.name) return false;
    if (a.folder && b.folder) return *a.folder == *b.folder;
    return a.normal_folder == b.normal_folder;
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
    struct Output {
        fs::path path;
        Place place;
    };
    std::vector<std::vector<Output>> outputs;
    for (const std::string& file : call.data_files) {
        outputs.emplace_back();
        for (const fs::path& path : outputs_of(file, call))
            outputs.back().push_back({path, place_of(path)});
    }
    std::vector<Place> input_places;
    for (const std::string& input : inputs)
        input_places.push_back(place_of(text_path(input)));

    std::vector<std::string> lines;
    for (std::size_t i = 0; i < call.data_files.size(); ++i) {
        const std::string& writer = call.data_files[i];
        for (const auto& [output, place] : outputs[i]) {
            for (std::size_t j = 0; j < inputs.size(); ++j) {
                if (!same_file(place, input_places[j])) continue;
                // A file's own input needs no naming: the line starts with it.
                lines.push_back(collision(writer, output, AtomicOutput::kItIsTheInput,
                                          i == j ? "" : inputs[j]));
            }
            // Against the files before it, so that each pair is named once.
            for (std::size_t k = 0; k < i; ++k) {
                for (const Output& earlier : outputs[k]) {
                    if (same_file(place, earlier.place)) {
                        lines.push_back(
                            collision(writer, output, kWrittenTwice, call.data_files[k]));
                    }
                }
            }
        }
    }
    return lines;
}

}  // namespace kalvenor
