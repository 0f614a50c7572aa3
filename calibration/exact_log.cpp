#include "calibration/exact_log.hpp"

#include <cmath>

namespace kalvenor::calibration {

namespace {

// ln 2 split in two parts, the first with its low bits zero, so that e * kLn2High is
// exact for any exponent e of a double.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrtHalf = 0.70710678118654752440;
// Terms of 2 atanh(t) = 2 (t + t^3 / 3 + t^5 / 5 + ...); with |t| <= 0.172 the
// terms past these are below 1e-19 of the sum.
constexpr int kTerms = 12;

}  // namespace

double exact_log(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // x = m 2^exponent, m in [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2.0;
        --exponent;
    }
    // log m = 2 atanh(t) with t = (m - 1) / (m + 1), m in [0.707, 1.414).
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    double series = 0;
    for (int k = kTerms - 1; k >= 0; --k)
        series = series * t2 + 1.0 / (2.0 * k + 1.0);
    const double e = exponent;
    return e * kLn2High + (2.0 * t * series + e * kLn2Low);
}

}  // namespace kalvenor::calibration
