/*
 * Gives tests a scratch folder that goes away with its object, and reads and writes whole files.
 * Text takes the same path as bytes, in binary mode, so line endings stay as they are on every
 * system.
 */
#include "tests/support/files.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "runtime/path_text.hpp"

namespace kalvenor::test {

ScratchFolder::ScratchFolder(const fs::path& base) {
    // As mkdtemp does it, on every system: a random name that no folder has yet.
    std::mt19937_64 engine(std::random_device{}());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate =
            base / ("kalvenor-test-" + std::to_string(engine() % 1000000000));
        // create_directory returns false when the folder already exists, so the loop draws another
        // name; other errors throw.
        if (fs::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a scratch folder");
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Gives the owner back any rights a test took from the folder, without which its contents
    // could not be removed. Errors are dropped because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::set<std::string> ScratchFolder::names() const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(path_))
        result.insert(path_text(entry.path().filename()));
    return result;
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_file(const fs::path& path, const std::string& text) {
    write_file(path, text_bytes(text));
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg the file's size. It is -1 when the file cannot be opened,
    // which max turns into 0, so a missing file reads as empty.
    Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string read_text(const fs::path& path) {
    return as_text(read_file(path));
}

Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string as_text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kalvenor::test
