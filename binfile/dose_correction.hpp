#pragma once

#include <optional>

namespace kalvenor {

// A DoseField times its correction factor: the product is formed in double
// precision and rounded to the nearest single-precision float. Fails with
// "Floating point overflow" when it is too large for single precision, and with
// "Invalid floating point operation" for infinity times zero or a signalling NaN.
// Empty when the dose is a quiet NaN: it stays as it is, byte for byte.
std::optional<float> corrected_dose(float dose, double factor);

}  // namespace kalvenor
