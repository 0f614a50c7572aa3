#pragma once

#include <cstdint>
#include <optional>

namespace kalvenor {

// The critical value of the Grubbs outlier test at the one-sided 1 % level for `n`
// discs. Counts between table rows take the value of the row below them; there is
// no value below 3.
std::optional<double> OutlierCriticalValue(std::int64_t n);

}  // namespace kalvenor
