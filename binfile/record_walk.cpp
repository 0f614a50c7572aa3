#include "binfile/record_walk.hpp"

#include "binfile/input_window.hpp"
#include "binfile/record_check.hpp"
#include "runtime/checked_int.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

// The header at `offset`, which must lie wholly within the file.
BinRecordHeader header_at(InputWindow& window, const InputFile& input, BinRecordLayout layout,
                          std::uint64_t offset) {
    const std::size_t size = header_size(layout);
    if (offset > input.size() || input.size() - offset < size) {
        throw RunError(msg::kStreamReadError).at_offset(offset);
    }
    std::uint8_t* bytes = window.fetch(offset, size);
    if (bytes == nullptr) bytes = window.fetch_far(offset, size);
    return BinRecordHeader(layout, bytes);
}

// The look-ahead of a disc group whose grain-1 header lies at `start`.
DiscGroup look_ahead(InputWindow& window, const InputFile& input, BinRecordLayout layout,
                     std::uint64_t start, ReferenceCoords& reference) {
    DiscGroup group;
    group.offset = start;
    std::uint64_t at = start;
    BinRecordHeader header = header_at(window, input, layout, at);
    group.key = header.Key();
    for (;;) {
        // Only the records of the group are followed by their RecordLength.
        check_looked_ahead_record(header, at);
        const int index = reference_index(header.Grain());
        if (index >= 0) {
            reference[static_cast<std::size_t>(index)] = {header.XCoord(), header.YCoord()};
            // Counted first: no single grain's count can then pass the checked total.
            group.reference_count = checked_add(group.reference_count, 1);
            ++group.found[static_cast<std::size_t>(index)];
        }
        // The checks above leave RecordLength at least the header size.
        at += static_cast<std::uint64_t>(header.RecordLength());
        if (at >= input.size()) break;
        header = header_at(window, input, layout, at);
        check_met_record(header, at);
        if (header.Key() != group.key) break;
    }
    group.end = at < input.size() ? at : input.size();
    group.reference = reference;
    return group;
}

}  // namespace

WalkEnd walk_records(const InputFile& input, BinRecordLayout layout, AtomicOutput* output,
                     WalkVisitor& visitor, const ProgressCallback& progress) {
    InputWindow window(input, output);
    const std::uint64_t size = input.size();
    const std::size_t header_bytes = header_size(layout);
    ReferenceCoords reference{};  // kept from one group to the next
    std::uint64_t next_progress = kProgressStep;

    std::uint64_t at = 0;
    while (at < size) {
        try {
            BinRecordHeader header = header_at(window, input, layout, at);
            check_met_record(header, at);
            if (header.Grain() == 1 && header.PointCount() != 0) {
                const DiscGroup group = look_ahead(window, input, layout, at, reference);
                if (!visitor.disc_group(group)) return WalkEnd::Stopped;
                header = header_at(window, input, layout, at);  // the buffer may have moved
            }
            visitor.record(header, at);
            const auto block = static_cast<std::uint64_t>(header.DataBlockLength());
            if (size - at - header_bytes < block) fail(msg::kStreamReadError);
            at += header_bytes + block;
        } catch (RunError& e) {
            if (!e.offset) e.at_offset(at);
            throw;
        }
        window.set_mark(at);
        if (progress && at >= next_progress) {
            progress(at, size);
            next_progress = at + kProgressStep;
        }
    }
    window.flush();
    if (progress) progress(size, size);
    return WalkEnd::Completed;
}

}  // namespace kalvenor
