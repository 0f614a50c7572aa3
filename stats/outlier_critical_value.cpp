#include "stats/outlier_critical_value.hpp"

#include <array>

namespace kalvenor {

namespace {
struct Row {
    std::int64_t from;  // the smallest disc count the row covers
    double value;
};

// Each row holds up to the next row's count; values are not interpolated.
constexpr std::array<Row, 13> kTable{{{3, 1.155},
                                      {4, 1.492},
                                      {5, 1.749},
                                      {6, 1.944},
                                      {7, 2.097},
                                      {8, 2.221},
                                      {9, 2.323},
                                      {10, 2.41},
                                      {15, 2.705},
                                      {20, 2.884},
                                      {25, 3.009},
                                      {50, 3.336},
                                      {100, 3.6}}};
}  // namespace

std::optional<double> OutlierCriticalValue(std::int64_t n) {
    std::optional<double> value;
    for (const Row& row : kTable)
        if (n >= row.from) value = row.value;
    return value;
}

}  // namespace kalvenor
