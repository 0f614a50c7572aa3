#pragma once
// One disc's measured centre and rotation, and the list a correction pass gathers.

#include <cstdint>
#include <vector>

namespace kalvenor {

struct TDiscPos {
    std::int32_t pos = 0;  // carousel position
    std::int32_t run = 0;
    std::int32_t zet = 0;  // set
    double x = 0;          // centre x times spacing / 5400
    double y = 0;          // centre y, likewise
    double a = 0;          // rotation in degrees, in the open range -135 to 45
};

// In file order; one position occurs once for every run and set that measured it.
using DiscPosList = std::vector<TDiscPos>;

// Builds one TDiscPos from a disc's reference-grain geometry and appends it.
// Fails, appending nothing, with "Floating point division by zero" when spacing is 0
// or grain 1 and grain 100 share their x (and "Invalid floating point operation"
// when they share their y as well).
void AddDiscPos(DiscPosList& list, std::int32_t run, std::int32_t set, std::int32_t position,
                std::int32_t x1, std::int32_t y1, std::int32_t x100, std::int32_t y100,
                double spacing, std::int32_t centre_x, std::int32_t centre_y);

}  // namespace kalvenor
