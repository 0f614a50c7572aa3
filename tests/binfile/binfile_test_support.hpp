#pragma once
// What the correction-pass tests share: a scratch folder, whole-file reads and
// writes, and files built record by record.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "binfile/record_layout.hpp"
#include "tools/record_builder.hpp"

namespace kalvenor::testing {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder (or `base`), removed with
// everything in it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / "kalvenor-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);  // so that a test may look in as another user
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

    // The names of everything in the folder, sorted.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : fs::directory_iterator(path_))
            result.insert(entry.path().filename().string());
        return result;
    }

  private:
    fs::path path_;
};

inline void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A refusal written as "Invalid record: ..." the way the pass words it for the
// record at `offset`, which the message names itself; other texts stay as they are.
inline std::string invalid_record_at(const std::string& message, std::uint64_t offset) {
    const std::string head = "Invalid record";
    if (message.rfind(head + ": ", 0) != 0) return message;
    return head + " at byte " + std::to_string(offset) + message.substr(head.size());
}

inline Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Records of one layout, kept as the file to correct and, beside it, the file the
// correction should produce (the same records with the expected DoseField).
class FilePair {
  public:
    explicit FilePair(BinRecordLayout layout, std::uint16_t version = 0)
        : layout_(layout), version_(version != 0 ? version : tools::default_version(layout)) {}

    // Appends a record that the correction leaves as it is.
    std::uint64_t add(tools::RecordSpec spec) { return add(spec, spec.dose); }

    // Appends a record whose DoseField the correction should turn into `expected`.
    std::uint64_t add(tools::RecordSpec spec, float expected) {
        spec.version = version_;
        spec.seed = static_cast<std::uint8_t>(count_++);
        const std::uint64_t offset = input_.size();
        tools::append_record(input_, layout_, spec);
        spec.dose = expected;
        tools::append_record(expected_, layout_, spec);
        return offset;
    }

    // Appends bytes to both files, e.g. a record cut short.
    void add_bytes(const Bytes& bytes) {
        input_.insert(input_.end(), bytes.begin(), bytes.end());
        expected_.insert(expected_.end(), bytes.begin(), bytes.end());
    }

    BinRecordLayout layout() const { return layout_; }
    const Bytes& input() const { return input_; }
    const Bytes& expected() const { return expected_; }

  private:
    BinRecordLayout layout_;
    std::uint16_t version_;
    int count_ = 0;
    Bytes input_;
    Bytes expected_;
};

}  // namespace kalvenor::testing
