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

}  // namespace msg

void fail(std::string_view message) {
    throw RunError(message);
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
    return std::strerror(error_number);
}

std::string with_closing_full_stop(std::string_view message) {
    std::string text(message);
    // Compared as the character's code, so any byte of a multi-byte UTF-8 character
    // (all above 0x7F) counts as greater, as the character itself would.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace kalvenor
