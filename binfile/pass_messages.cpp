#include "binfile/pass_messages.hpp"

namespace kalvenor::msg {

std::string unsupported_version(std::uint16_t version) {
    return "Bin file Version  " + std::to_string(version) + " is not supported";
}

std::string corrected_file_stored(std::string_view output_path) {
    return "Dose field corrected bin-file " + std::string(output_path) + " succesfully stored";
}

}  // namespace kalvenor::msg
