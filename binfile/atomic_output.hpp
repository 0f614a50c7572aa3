#pragma once
// An output file that appears complete or not at all. Bytes go to a temporary file
// in the target's folder; commit() renames it onto the target. Until then a file
// already at the target stays as it was, and a temporary file that is never
// committed is removed when the object goes away.

#include <cstddef>
#include <filesystem>

#include "binfile/unique_fd.hpp"

namespace kalvenor {

class AtomicOutput {
  public:
    // Creates the temporary file with the permissions a new file gets (0666 less
    // the umask). Fails with "Cannot create file \"<target>\". <reason>", also when a
    // file the user may not write is already at the target.
    explicit AtomicOutput(std::filesystem::path target);
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput();

    // Appends bytes; "Stream write error" when the system does not take them all.
    void write(const void* data, std::size_t n);

    // Closes the temporary file ("Stream write error" when that fails) and renames it
    // onto the target ("Cannot create file \"<target>\". <reason>" when that fails).
    void commit();

    const std::filesystem::path& target() const { return target_; }

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace kalvenor
