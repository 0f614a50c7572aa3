#pragma once
// Catches the run-time error a piece of code throws, as text that compares and
// prints well in an assertion.

#include <string>

#include "runtime/run_error.hpp"

namespace kalvenor::test {

// The message of the RunError that `f` throws; empty when it throws none.
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.what();
    }
    return "";
}

}  // namespace kalvenor::test
