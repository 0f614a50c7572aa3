#pragma once
// Files for tests: a scratch folder removed with everything in it, and whole-file
// reads and writes.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/path_text.hpp"

namespace kalvenor::test {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder (or `base`), removed with
// everything in it. Readable by all, so that a test may look in as another user.
class ScratchFolder {
  public:
    explicit ScratchFolder(const fs::path& base = fs::temp_directory_path());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / text_path(name); }

    // The names of everything in the folder, sorted.
    std::set<std::string> names() const;

  private:
    fs::path path_;
};

// Throws when the file cannot be written in full.
void write_file(const fs::path& path, const Bytes& bytes);
void write_file(const fs::path& path, const std::string& text);

// The whole file in one read (sweeps read back thousands of files); empty when there
// is none.
Bytes read_file(const fs::path& path);
std::string read_text(const fs::path& path);

Bytes text_bytes(const std::string& s);
std::string as_text(const Bytes& bytes);

}  // namespace kalvenor::test
