#include "matrix/data_line.hpp"

#include <cstddef>

#include "matrix/matrix_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
constexpr std::size_t kCommaTableSize = kMatrixSize + 1;
}  // namespace

DataLineValues split_data_line(std::string_view line, long long line_number) {
    // commas[k] is the 0-based index of the (k + 1)-th comma.
    std::array<std::size_t, kCommaTableSize> commas{};
    std::size_t count = 0;
    for (std::size_t i = line.find(','); i != std::string_view::npos; i = line.find(',', i + 1)) {
        if (count == kCommaTableSize) fail(msg::kRangeCheckError);
        commas[count++] = i;
    }

    if (count < kMatrixSize) {
        // Every comma but a closing one follows the label or a value.
        const bool ends_with_comma = !line.empty() && line.back() == ',';
        throw RunError(msg::too_few_matrix_values(
                           line_number, static_cast<long long>(count) - (ends_with_comma ? 1 : 0)))
            .naming_its_place();
    }
    // The last value ends before the line's last character (the closing comma of a
    // well-formed line) or, when that comma is missing, at the line's end.
    commas[kMatrixSize] = count == kMatrixSize ? line.size() : line.size() - 1;

    DataLineValues values;
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c] = line.substr(commas[c] + 1, commas[c + 1] - commas[c] - 1);
    }
    return values;
}

}  // namespace kalvenor
