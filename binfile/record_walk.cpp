#include "binfile/record_walk.hpp"

#include <optional>

#include "binfile/input_window.hpp"
#include "binfile/record_check.hpp"
#include "runtime/checked_int.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor {

namespace {

constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;

// The walk is compiled once per layout (L), so that every header field it reads lies
// at an offset known at compile time.

// A record at `offset` needs `needed` bytes where the file has `left`. The message
// stays the exact "Stream read error"; the hint says by how much the file falls short.
[[noreturn]] void record_cut_short(std::uint64_t offset, std::uint64_t needed, std::uint64_t left,
                                   bool header_only) {
    throw RunError(FailureCode::RecordCutShort, msg::kStreamReadError)
        .at_offset(offset)
        .with_hint(msg::record_cut_short_hint(offset, needed, left, header_only));
}

std::uint64_t left_from(const ByteSource& input, std::uint64_t offset) {
    return offset < input.size() ? input.size() - offset : 0;
}

// The header at `offset` runs past the end of the file. Where its first two bytes
// are there and name another layout's version, the file joins several versions,
// which says more than that it ends early.
template <BinRecordLayout L>
[[noreturn]] void header_cut_short(InputWindow& window, const ByteSource& input,
                                   std::uint64_t offset, std::uint16_t first_version) {
    const std::uint64_t left = left_from(input, offset);
    if (left >= 2) {
        std::uint8_t* bytes = window.fetch(offset, 2);
        if (bytes == nullptr) bytes = window.fetch_far(offset, 2);
        const auto version = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        refuse_joined_versions(version, L, first_version, offset);
    }
    record_cut_short(offset, header_size(L), left, true);
}

// The bytes of the header at `offset`, which must lie wholly within the file. The
// walk views them afresh where it reads them, so that the compiler sees the layout.
template <BinRecordLayout L>
std::uint8_t* header_at(InputWindow& window, const ByteSource& input, std::uint64_t offset,
                        std::uint16_t first_version) {
    constexpr std::size_t size = header_size(L);
    if (offset > input.size() || input.size() - offset < size)
        header_cut_short<L>(window, input, offset, first_version);
    std::uint8_t* bytes = window.fetch(offset, size);
    return bytes != nullptr ? bytes : window.fetch_far(offset, size);
}

}  // namespace

class RecordWalk::Steps {
  public:
    virtual ~Steps() = default;
    virtual WalkEnd run() = 0;
};

namespace {

template <BinRecordLayout L>
class Walker final : public RecordWalk::Steps {
  public:
    Walker(const ByteSource& input, ByteSink* output, WalkVisitor& visitor,
           const ProgressCallback& progress)
        : input_(input), visitor_(visitor), progress_(progress), window_(input, output) {}

    WalkEnd run() override {
        const std::uint64_t size = input_.size();
        while (at_ < size) {
            at_ = record_at(at_);
            if (stopped_) return WalkEnd::Stopped;
            window_.set_mark(at_);
            if (progress_ && at_ >= next_progress_) {
                progress_(at_, size);
                next_progress_ = at_ + kProgressStep;
            }
        }
        if (!flushed_) {
            window_.flush();
            flushed_ = true;
            if (progress_) progress_(size, size);
        }
        return WalkEnd::Completed;
    }

  private:
    // A disc group's look-ahead as far as it got. It is kept when the source has no
    // bytes yet and goes on from there: started again from the group's first record,
    // a look-ahead larger than what a fed source holds would ask for bytes the
    // source has already let go of, again and again.
    struct LookAhead {
        DiscGroup group;
        std::uint64_t next = 0;  // the next header to take in
        bool done = false;
    };

    LookAhead start_look_ahead(const BinRecordHeader& first, std::uint64_t at) const {
        LookAhead ahead;
        ahead.group.offset = at;
        ahead.group.key = first.Key();
        // Starting from the coordinates kept from earlier groups; the walk keeps the
        // group's own once the look-ahead has read all it needs.
        ahead.group.reference = reference_;
        ahead.next = at;
        return ahead;
    }

    // Reads on over the records with the group's DiscKey, stepping by RecordLength.
    // Only reading a header can stop it for want of bytes, and each record is
    // counted and passed in one step after its header is in hand, so no record is
    // counted twice when it goes on. Region-of-interest records belong to no disc:
    // the look-ahead steps over them and goes on with the key it has.
    void look_ahead(LookAhead& ahead) {
        DiscGroup& group = ahead.group;
        const std::uint64_t size = input_.size();
        while (!ahead.done) {
            const std::uint64_t at = ahead.next;
            const BinRecordHeader header(L, header_at<L>(window_, input_, at, first_version_));
            // The group's first header was checked by the walk; the others here.
            if (at != group.offset) {
                const MetRecord met = check_met_record(header, at, first_version_);
                if (met.region_of_interest()) {
                    ahead.next = at + met.region_length;
                    if (ahead.next >= size) ahead.done = true;
                    continue;
                }
                if (header.Key() != group.key) {
                    ahead.done = true;
                    break;
                }
            }
            const int index = reference_index(header.Grain());
            if (index >= 0) {
                group.reference[static_cast<std::size_t>(index)] = {header.XCoord(),
                                                                    header.YCoord()};
                // Counted first: no single grain's count can then pass the checked total.
                group.reference_count = checked_add(group.reference_count, 1);
                ++group.found[static_cast<std::size_t>(index)];
            }
            // The record's length as its PointCount gives it, which the check found
            // RecordLength to state (as far as a 16-bit RecordLength can).
            ahead.next = at + header.size() + static_cast<std::uint64_t>(header.DataBlockLength());
            if (ahead.next >= size) ahead.done = true;
        }
        group.end = ahead.next < size ? ahead.next : size;
    }

    // Takes the record at `at` (and the disc group it opens) and answers where the
    // next one starts. Nothing is told to the visitor before every byte the record
    // needs is in hand.
    std::uint64_t record_at(std::uint64_t at) {
        constexpr std::size_t header_bytes = header_size(L);
        try {
            std::uint8_t* bytes = header_at<L>(window_, input_, at, first_version_);
            const BinRecordHeader met(L, bytes);
            if (at == 0) first_version_ = static_cast<std::uint16_t>(met.Version());
            const MetRecord kind = check_met_record(met, at, first_version_);
            if (kind.region_of_interest()) return region_at(at, kind.region_length);
            if (met.Grain() == 1 && met.PointCount() != 0) {
                if (!ahead_ || ahead_->group.offset != at) ahead_ = start_look_ahead(met, at);
                look_ahead(*ahead_);
                bytes = header_at<L>(window_, input_, at, first_version_);  // may have moved
                const DiscGroup group = ahead_->group;
                ahead_.reset();
                reference_ = group.reference;
                if (!visitor_.disc_group(group)) {
                    stopped_ = true;
                    return at;
                }
            }
            BinRecordHeader header(L, bytes);
            visitor_.record(header, at);
            const auto block =
                static_cast<std::uint64_t>(BinRecordHeader(L, bytes).DataBlockLength());
            if (input_.size() - at - header_bytes < block)
                record_cut_short(at, header_bytes + block, input_.size() - at, false);
            return at + header_bytes + block;
        } catch (RunError& e) {
            // A failed write is the output's, not the record's: it names no offset.
            if (!e.offset && !window_.output_failed()) e.at_offset(at);
            throw;
        }
    }

    // A region-of-interest record of `length` bytes at `at`: copied as it is, its
    // bytes after the first 15 read as nothing.
    std::uint64_t region_at(std::uint64_t at, std::uint64_t length) {
        const std::uint64_t left = input_.size() - at;
        if (left < length) record_cut_short(at, length, left, false);
        visitor_.region_of_interest(at);
        return at + length;
    }

    const ByteSource& input_;
    WalkVisitor& visitor_;
    ProgressCallback progress_;
    InputWindow window_;
    ReferenceCoords reference_{};      // kept from one group to the next
    std::optional<LookAhead> ahead_;   // of the group at at_, while it waits for bytes
    std::uint64_t at_ = 0;             // the next record
    std::uint16_t first_version_ = 0;  // of the record at byte 0
    std::uint64_t next_progress_ = kProgressStep;
    bool stopped_ = false;
    bool flushed_ = false;
};

}  // namespace

RecordWalk::RecordWalk(const ByteSource& input, BinRecordLayout layout, ByteSink* output,
                       WalkVisitor& visitor, const ProgressCallback& progress)
    : steps_(with_layout(layout, [&](auto l) -> std::unique_ptr<Steps> {
          return std::make_unique<Walker<decltype(l)::value>>(input, output, visitor, progress);
      })) {}

RecordWalk::~RecordWalk() = default;

WalkEnd RecordWalk::run() {
    return steps_->run();
}

WalkEnd walk_records(const ByteSource& input, BinRecordLayout layout, ByteSink* output,
                     WalkVisitor& visitor, const ProgressCallback& progress) {
    return RecordWalk(input, layout, output, visitor, progress).run();
}

}  // namespace kalvenor
