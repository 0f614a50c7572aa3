#include "stats/student_t.hpp"

#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <stdexcept>

#include "runtime/run_error.hpp"

namespace kalvenor {

double StudentTwoTailP(std::int64_t nu, double t) {
    if (nu <= 0) return 0.0;
    if (std::isnan(t)) fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    const double n = static_cast<double>(nu);
    // For |t| beyond about 1e154 t^2 is infinite and x is 0, where the tail is 0.
    const double x = n / (n + t * t);
    try {
        return boost::math::ibeta(n / 2.0, 0.5, x);
    } catch (const std::exception&) {
        // Boost's own domain, overflow and evaluation errors mean the tail could not
        // be computed from these arguments: an invalid operation.
        fail(FailureCode::InvalidOperation, msg::kInvalidOperation);
    }
}

}  // namespace kalvenor
