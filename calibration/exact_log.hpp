#pragma once
// The natural logarithm from the basic operations alone (+, -, *, / and the
// splitting of a double into mantissa and exponent, all exact or correctly rounded
// by IEEE 754), so that it gives the same bits on every platform. The C libraries'
// log() is as accurate but may differ in the last bit between them (the browser's
// and Windows' are not Linux's), and the matrix written must not.

namespace kalvenor::calibration {

// For x > 0 and finite; within a few units in the last place of the true value.
double exact_log(double x);

}  // namespace kalvenor::calibration
