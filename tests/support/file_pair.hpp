#pragma once
// A data file built record by record, kept beside the file its correction should
// produce.

#include <cstdint>

#include "binfile/record_layout.hpp"
#include "demo/record_builder.hpp"
#include "tests/support/files.hpp"

namespace kalvenor::test {

// Records of one layout, kept as the file to correct and, beside it, the file the
// correction should produce (the same records with the expected DoseField).
class FilePair {
  public:
    explicit FilePair(BinRecordLayout layout, std::uint16_t version = 0);

    // Appends a record that the correction leaves as it is; returns its offset.
    std::uint64_t add(demo::RecordSpec spec) { return add(spec, spec.dose); }

    // Appends a record whose DoseField the correction should turn into `expected`.
    std::uint64_t add(demo::RecordSpec spec, float expected);

    // Appends bytes to both files, e.g. a record cut short.
    void add_bytes(const Bytes& bytes);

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

}  // namespace kalvenor::test
