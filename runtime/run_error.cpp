/*
 * Builds error texts and throws them. The msg functions return plain strings, which callers pass
 * to fail or keep as a hint. After a catch, located_message and with_closing_full_stop derive
 * display text from the error or its message and leave what() unchanged.
 */
#include "runtime/run_error.hpp"

#include <cstring>

namespace kalvenor {

namespace msg {

std::string list_index_out_of_bounds(std::int64_t index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string not_a_valid_float(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

std::string cannot_open_file(std::string_view path, std::string_view reason) {
    return "Cannot open file \"" + std::string(path) + "\". " + std::string(reason);
}

std::string cannot_create_file(std::string_view path, std::string_view reason) {
    return "Cannot create file \"" + std::string(path) + "\". " + std::string(reason);
}

std::string device_name(std::string_view base) {
    return std::string(base) + " is a device name on Windows, not a file";
}

std::string versions_joined(std::uint16_t first_version, std::uint64_t offset,
                            std::uint16_t version) {
    return "the file's first record is version " + std::to_string(first_version) +
           ", the record at byte " + std::to_string(offset) + " is version " +
           std::to_string(version) +
           ": files that join several versions cannot be corrected; split it or export it again";
}

std::string record_cut_short_hint(std::uint64_t offset, std::uint64_t needed, std::uint64_t left,
                                  bool header_only) {
    // The conditionals need their parentheses, because + binds tighter than ?: and would otherwise
    // pull the text before it into the condition.
    return "the record at byte " + std::to_string(offset) + " needs " +
           (header_only ? "at least " : "") + std::to_string(needed) + " bytes" +
           (header_only ? " (its header)" : "") + " and the file has " + std::to_string(left) +
           " left from there: usually the file was copied before the reader finished writing it";
}

}  // namespace msg

// Leaves line, offset and hint empty; a thrower that knows them sets them on a RunError of its
// own.
void fail(FailureCode code, std::string_view message) {
    throw RunError(code, message);
}

std::string located_message(const RunError& error) {
    std::string where;
    if (!error.names_its_place) {
        if (error.line) where = "line " + std::to_string(*error.line) + ": ";
        if (error.offset) where = "byte " + std::to_string(*error.offset) + ": ";
    }
    return where + error.what();
}

std::string system_reason(int error_number) {
    // Copied into a string at once, since a later strerror call may overwrite the returned buffer.
    return std::strerror(error_number);
}

// "Range check error" ends in 'r' (114, above 46) and gains a full stop; "List index out of bounds
// (5)" ends in ')' (41) and stays as it is, as does an empty message.
std::string with_closing_full_stop(std::string_view message) {
    std::string text(message);
    // Compared as the character's code, so any byte of a multi-byte UTF-8 character
    // (all above 0x7F) counts as greater, as the character itself would.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace kalvenor
