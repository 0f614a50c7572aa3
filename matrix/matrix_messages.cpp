#include "matrix/matrix_messages.hpp"

namespace kalvenor::msg {

std::string too_few_matrix_values(std::int64_t line, std::int64_t count) {
    return "Line " + std::to_string(line) + " holds " + std::to_string(count) +
           (count == 1 ? " value" : " values") + ", not the 119 a data line needs";
}

}  // namespace kalvenor::msg
