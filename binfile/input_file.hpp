#pragma once
// A data file opened for reading. Its size is taken once, when it is opened, and
// that is where the file ends for the pass: bytes appended later are not read, and
// a file that shrinks meanwhile fails with "Stream read error".

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "binfile/byte_source.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/unique_fd.hpp"

namespace kalvenor {

class InputFile final : public ByteSource {
  public:
    // Fails with "Cannot open file \"<path>\". <reason>", also when `path` names a
    // folder. `path` should be absolute, as the message names it as given.
    explicit InputFile(const std::filesystem::path& path);

    std::uint64_t size() const override { return size_; }
    // Which file was opened, so that no output can be written over it.
    const FileIdentity& identity() const { return identity_; }

    // The file's first 16-bit word, which tells its version; "Stream read error" when
    // the file holds fewer than 2 bytes.
    std::uint16_t version() const { return read_version(*this); }

    // Reads exactly `n` bytes at `offset` into `destination`; "Stream read error"
    // when the file holds fewer or the system fails to read them.
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override;

  private:
    UniqueFd fd_;
    std::uint64_t size_ = 0;
    FileIdentity identity_;
};

// `path` made absolute as the system resolves it (system_path), so that what is
// named after it is named as the system names the file; fails as opening would when
// that cannot be done.
std::filesystem::path absolute_input_path(const std::filesystem::path& path);

}  // namespace kalvenor
