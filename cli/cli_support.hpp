#pragma once
// What the subcommands share: the decimal-separator option and the form in which
// failures are printed.

#include <CLI/CLI.hpp>
#include <string_view>

#include "runtime/run_error.hpp"

namespace kalvenor::cli {

// The decimal separator of the user's locale (LC_ALL, then LC_NUMERIC, then LANG),
// or a full stop when that locale is not installed.
char32_t locale_decimal_separator();

// Adds --decimal-separator C to `command`; `separator` starts as the locale's.
void add_decimal_separator_option(CLI::App& command, char32_t& separator);

// "<file>: <message>", or "<file>: line N: <message>" / "<file>: byte N: <message>"
// where the error knows where it happened. On stderr.
void print_failure(std::string_view file, const RunError& error);
void print_failure(std::string_view file, std::string_view message);

}  // namespace kalvenor::cli
