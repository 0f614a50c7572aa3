// Feeds arbitrary bytes to the correction-matrix reader. The first byte's flags pick
// the decimal separator (bit 1: a semicolon, which keeps fields split at commas;
// else bit 0: a comma; else a full stop); the rest is the file. A matrix or a
// RunError may come out; anything else (a crash, a sanitizer report, another
// exception) is a finding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "matrix/matrix_reader.hpp"
#include "runtime/run_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char32_t separator = (data[0] & 2) != 0 ? U';' : (data[0] & 1) != 0 ? U',' : U'.';
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const kalvenor::CorrectionMatrix m = kalvenor::parse_correction_matrix(bytes, separator);
        // Every value came from decimal text, so none can be infinite or NaN.
        for (const auto& row : m) {
            for (double v : row) {
                if (!std::isfinite(v)) std::abort();
            }
        }
    } catch (const kalvenor::RunError&) {
    }
    return 0;
}
