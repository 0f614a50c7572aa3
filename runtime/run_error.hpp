#pragma once
// The one exception type for run-time errors, and the exact texts it carries.
// The window shows what() as it stands; the command-line tool adds the file name
// and, where known, the line or byte offset in front.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/failure_code.hpp"

namespace kalvenor {

namespace msg {
inline constexpr std::string_view kIntegerOverflow = "Integer overflow";
inline constexpr std::string_view kRangeCheckError = "Range check error";
inline constexpr std::string_view kDivisionByZero = "Floating point division by zero";
inline constexpr std::string_view kInvalidOperation = "Invalid floating point operation";
inline constexpr std::string_view kFloatOverflow = "Floating point overflow";
inline constexpr std::string_view kStreamReadError = "Stream read error";
inline constexpr std::string_view kStreamWriteError = "Stream write error";
// Why a file another program holds open without sharing it cannot be read or
// replaced (Windows).
inline constexpr std::string_view kHeldByAnotherProgram =
    "Another program has it open: close it there and try again";

// "List index out of bounds (%d)"
std::string list_index_out_of_bounds(std::int64_t index);
// "'%s' is not a valid floating point value"
std::string not_a_valid_float(std::string_view text);
// "Cannot open file \"<path>\". <reason>"
std::string cannot_open_file(std::string_view path, std::string_view reason);
// "Cannot create file \"<path>\". <reason>"
std::string cannot_create_file(std::string_view path, std::string_view reason);
// "<base> is a device name on Windows, not a file" (the name's base as given: "CON"
// for "CON.bin")
std::string device_name(std::string_view base);
// "the file's first record is version 3, the record at byte 2544 is version 8: files
// that join several versions cannot be corrected; split it or export it again"
std::string versions_joined(std::uint16_t first_version, std::uint64_t offset,
                            std::uint16_t version);
// The hint to a "Stream read error" where a record runs past the end of the file:
// "the record at byte 2544 needs 1315 bytes and the file has 800 left from there:
// usually the file was copied before the reader finished writing it". With
// `header_only`, "needs at least 507 bytes (its header)".
std::string record_cut_short_hint(std::uint64_t offset, std::uint64_t needed, std::uint64_t left,
                                  bool header_only);
}  // namespace msg

class RunError : public std::runtime_error {
  public:
    RunError(FailureCode failure, std::string_view message)
        : std::runtime_error(std::string(message)), code(failure) {}

    // What kind of failure this is; shells decide on it, never on the text.
    FailureCode code;
    // Where in the input the error was met, when the thrower knows it.
    std::optional<std::int64_t> line;     // 1-based, as an editor counts
    std::optional<std::uint64_t> offset;  // byte offset into the file
    // The message itself names the line or offset (the window shows nothing else),
    // so the command-line tool does not put it in front a second time.
    bool names_its_place = false;
    // What this one failure means in plain words, where it knows more than its code
    // says (the bytes a record needed, the line and column of an empty value). It
    // opens the failure's hint on the surfaces that show hints; empty when there is
    // none. Never part of what(), which stays the exact text.
    std::string hint;

    RunError& at_line(std::int64_t l) {
        line = l;
        return *this;
    }
    RunError& at_offset(std::uint64_t o) {
        offset = o;
        return *this;
    }
    RunError& naming_its_place() {
        names_its_place = true;
        return *this;
    }
    RunError& with_hint(std::string text) {
        hint = std::move(text);
        return *this;
    }
};

[[noreturn]] void fail(FailureCode code, std::string_view message);

// The message with its place in front where the error knows it and the message does
// not name it itself: "line N: <message>", "byte N: <message>" or the message alone.
std::string located_message(const RunError& error);

// The system's reason for a failed file operation, e.g. "No such file or directory".
std::string system_reason(int error_number);

// The message as the default error box shows it: a full stop is appended when the
// code of the last character is greater than that of the full stop.
std::string with_closing_full_stop(std::string_view message);

}  // namespace kalvenor
