#include "matrix/data_line.hpp"

#include <cstddef>

#include "matrix/matrix_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {
constexpr std::size_t kSeparatorTableSize = kMatrixSize + 1;
}  // namespace

DataLineValues split_data_line(std::string_view line, long long line_number, char separator) {
    // at[k] is the 0-based index of the (k + 1)-th separator.
    std::array<std::size_t, kSeparatorTableSize> at{};
    std::size_t count = 0;
    for (std::size_t i = line.find(separator); i != std::string_view::npos;
         i = line.find(separator, i + 1)) {
        if (count == kSeparatorTableSize) fail(msg::kRangeCheckError);
        at[count++] = i;
    }

    if (count < kMatrixSize) {
        // Every separator but a closing one follows the label or a value.
        const bool closed = !line.empty() && line.back() == separator;
        throw RunError(msg::too_few_matrix_values(line_number,
                                                  static_cast<long long>(count) - (closed ? 1 : 0)))
            .naming_its_place();
    }
    // The last value ends before the line's last character (the closing separator of
    // a well-formed line) or, when that separator is missing, at the line's end.
    at[kMatrixSize] = count == kMatrixSize ? line.size() : line.size() - 1;

    DataLineValues values;
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c] = line.substr(at[c] + 1, at[c + 1] - at[c] - 1);
    }
    return values;
}

}  // namespace kalvenor
