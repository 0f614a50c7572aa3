#pragma once
// Floating-point operations that check their result: division by zero, invalid
// operations and overflow throw the matching run-time error, so that no infinity or
// NaN reaches a file or a report; underflow and inexact results pass silently, as
// they carry no error a user could act on.

namespace kalvenor {

// a + b and a - b: "Invalid floating point operation" for infinity - infinity or a
// NaN operand, "Floating point overflow" when finite operands give an infinite result.
double checked_add(double a, double b);
double checked_sub(double a, double b);

// a / b: "Floating point division by zero" for a finite non-zero a over 0,
// "Invalid floating point operation" for 0 / 0 or a NaN operand,
// "Floating point overflow" when a finite quotient is too large.
double checked_div(double a, double b);

// a * b with the same rules: "Invalid floating point operation" for 0 x infinity.
double checked_mul(double a, double b);

// Square root: "Invalid floating point operation" for a negative argument.
double checked_sqrt(double a);

// Rounds a double to the nearest single-precision float; a finite value too large
// for single precision fails with "Floating point overflow".
float to_single(double value);

}  // namespace kalvenor
