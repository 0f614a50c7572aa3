/*
 * Copies the arguments, then points into the copies, which must not be resized or reassigned
 * afterwards.
 */
#include "cli/program_arguments.hpp"

namespace kalvenor::cli {

ProgramArguments::ProgramArguments(int argc, char** argv) : text_(argv, argv + argc) {
    for (std::string& s : text_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() = default;

}  // namespace kalvenor::cli
