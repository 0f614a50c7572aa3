/*
 * Loads the two inputs of a calibration command into one structure, first the doses table and then
 * the data file, whose grain records are joined to the table's rows. Each file has its own try
 * block, so a failure is printed under the right name and ends the reading. Digests and file
 * identities are kept beside the parsed data for callers to record or compare.
 */
#include "cli/calibration_inputs.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include "binfile/input_file.hpp"
#include "cli/cli_support.hpp"
#include "matrix/file_bytes.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/sha256.hpp"

namespace kalvenor::cli {

namespace {

// A doses table is text of one row per grain; no table comes near this.
constexpr std::size_t kMaxDosesTableBytes = std::size_t{256} << 20;

}  // namespace

std::optional<CalibrationInputs> read_calibration_inputs(const std::string& calibration_file,
                                                         const std::string& doses_file) {
    CalibrationInputs in;
    try {
        // A table above the size limit is not parsed. The digest is taken from these raw bytes,
        // before parsing.
        const std::string bytes = read_file_bytes(text_path(doses_file), kMaxDosesTableBytes);
        in.doses_sha256 = sha256_hex(bytes);
        in.doses_identity = identity_of(text_path(doses_file));
        in.doses = calibration::parse_doses_table(bytes);
    } catch (const RunError& e) {
        print_failure(doses_file, e);
        return std::nullopt;
    }
    try {
        // Read whole: the digest and the walk see the same bytes.
        const InputFile file(absolute_input_path(text_path(calibration_file)));
        in.calibration_identity = file.identity();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
        // An empty file skips the read, and its digest is that of zero bytes.
        if (!bytes.empty()) file.read_exact(0, bytes.data(), bytes.size());
        in.calibration_sha256 =
            sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const MemorySource source(bytes);
        // Joining needs both inputs; its failures are reported under the calibration file.
        in.joined = calibration::join_grains(in.doses, calibration::read_grain_records(source));
    } catch (const RunError& e) {
        print_failure(calibration_file, e);
        return std::nullopt;
    }
    return in;
}

}  // namespace kalvenor::cli
