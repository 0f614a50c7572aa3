#pragma once

#include <cstdint>

namespace kalvenor {

// The two-sided tail probability of Student's t distribution with `nu` degrees of
// freedom, P(|T| >= |t|): the regularized incomplete beta function I_x(nu/2, 1/2) at
// x = nu / (nu + t^2). 1 at t = 0; 0 for nu <= 0.
double StudentTwoTailP(std::int64_t nu, double t);

}  // namespace kalvenor
