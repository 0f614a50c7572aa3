#include "binfile/record_walk.hpp"

#include "binfile/input_window.hpp"
#include "binfile/record_check.hpp"
#include "runtime/checked_int.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

// The walk is compiled once per layout (L), so that every header field it reads lies
// at an offset known at compile time.

[[noreturn]] void header_cut_short(std::uint64_t offset) {
    throw RunError(msg::kStreamReadError).at_offset(offset);
}

// The bytes of the header at `offset`, which must lie wholly within the file. The
// walk views them afresh where it reads them, so that the compiler sees the layout.
template <BinRecordLayout L>
std::uint8_t* header_at(InputWindow& window, const ByteSource& input, std::uint64_t offset) {
    constexpr std::size_t size = header_size(L);
    if (offset > input.size() || input.size() - offset < size) header_cut_short(offset);
    std::uint8_t* bytes = window.fetch(offset, size);
    return bytes != nullptr ? bytes : window.fetch_far(offset, size);
}

// The look-ahead of a disc group whose grain-1 header lies at `start`.
template <BinRecordLayout L>
DiscGroup look_ahead(InputWindow& window, const ByteSource& input, std::uint64_t start,
                     ReferenceCoords& reference) {
    DiscGroup group;
    group.offset = start;
    std::uint64_t at = start;
    BinRecordHeader header(L, header_at<L>(window, input, at));
    group.key = header.Key();
    // Every header here was checked: the first by the walk, the others below.
    for (;;) {
        const int index = reference_index(header.Grain());
        if (index >= 0) {
            reference[static_cast<std::size_t>(index)] = {header.XCoord(), header.YCoord()};
            // Counted first: no single grain's count can then pass the checked total.
            group.reference_count = checked_add(group.reference_count, 1);
            ++group.found[static_cast<std::size_t>(index)];
        }
        // The record's length as its PointCount gives it, which the check above found
        // RecordLength to state (as far as a 16-bit RecordLength can).
        at += header.size() + static_cast<std::uint64_t>(header.DataBlockLength());
        if (at >= input.size()) break;
        header = BinRecordHeader(L, header_at<L>(window, input, at));
        check_met_record(header, at);
        if (header.Key() != group.key) break;
    }
    group.end = at < input.size() ? at : input.size();
    group.reference = reference;
    return group;
}

template <BinRecordLayout L>
WalkEnd walk(const ByteSource& input, ByteSink* output, WalkVisitor& visitor,
             const ProgressCallback& progress) {
    InputWindow window(input, output);
    const std::uint64_t size = input.size();
    constexpr std::size_t header_bytes = header_size(L);
    ReferenceCoords reference{};  // kept from one group to the next
    std::uint64_t next_progress = kProgressStep;

    std::uint64_t at = 0;
    while (at < size) {
        try {
            std::uint8_t* bytes = header_at<L>(window, input, at);
            const BinRecordHeader met(L, bytes);
            check_met_record(met, at);
            if (met.Grain() == 1 && met.PointCount() != 0) {
                const DiscGroup group = look_ahead<L>(window, input, at, reference);
                if (!visitor.disc_group(group)) return WalkEnd::Stopped;
                bytes = header_at<L>(window, input, at);  // the buffer may have moved
            }
            BinRecordHeader header(L, bytes);
            visitor.record(header, at);
            const auto block =
                static_cast<std::uint64_t>(BinRecordHeader(L, bytes).DataBlockLength());
            if (size - at - header_bytes < block) fail(msg::kStreamReadError);
            at += header_bytes + block;
        } catch (RunError& e) {
            // A failed write is the output's, not the record's: it names no offset.
            if (!e.offset && !window.output_failed()) e.at_offset(at);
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

}  // namespace

WalkEnd walk_records(const ByteSource& input, BinRecordLayout layout, ByteSink* output,
                     WalkVisitor& visitor, const ProgressCallback& progress) {
    return with_layout(
        layout, [&](auto l) { return walk<decltype(l)::value>(input, output, visitor, progress); });
}

}  // namespace kalvenor
