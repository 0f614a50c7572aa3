/*
 * Grows two byte buffers in step, the input and its expected correction, from the same spec with
 * only the dose changed.
 */
#include "tests/support/file_pair.hpp"

namespace kalvenor::test {

FilePair::FilePair(BinRecordLayout layout, std::uint16_t version)
    : layout_(layout), version_(version != 0 ? version : demo::default_version(layout)) {}

std::uint64_t FilePair::add(demo::RecordSpec spec, float expected) {
    spec.version = version_;
    // The cast keeps eight bits, so the seed returns to 0 after 256 records.
    spec.seed = static_cast<std::uint8_t>(count_++);
    const std::uint64_t offset = input_.size();
    demo::append_record(input_, layout_, spec);
    spec.dose = expected;
    demo::append_record(expected_, layout_, spec);
    return offset;
}

void FilePair::add_bytes(const Bytes& bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    expected_.insert(expected_.end(), bytes.begin(), bytes.end());
}

}  // namespace kalvenor::test
