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
    // counted twice when it goes on.
    void look_ahead(LookAhead& ahead) {
        DiscGroup& group = ahead.group;
        const std::uint64_t size = input_.size();
        while (!ahead.done) {
            const std::uint64_t at = ahead.next;
            const BinRecordHeader header(L, header_at<L>(window_, input_, at));
            // The group's first header was checked by the walk; the others here.
            if (at != group.offset) {
                check_met_record(header, at);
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
            std::uint8_t* bytes = header_at<L>(window_, input_, at);
            const BinRecordHeader met(L, bytes);
            check_met_record(met, at);
            if (met.Grain() == 1 && met.PointCount() != 0) {
                if (!ahead_ || ahead_->group.offset != at) ahead_ = start_look_ahead(met, at);
                look_ahead(*ahead_);
                bytes = header_at<L>(window_, input_, at);  // the buffer may have moved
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
            if (input_.size() - at - header_bytes < block) fail(msg::kStreamReadError);
            return at + header_bytes + block;
        } catch (RunError& e) {
            // A failed write is the output's, not the record's: it names no offset.
            if (!e.offset && !window_.output_failed()) e.at_offset(at);
            throw;
        }
    }

    const ByteSource& input_;
    WalkVisitor& visitor_;
    ProgressCallback progress_;
    InputWindow window_;
    ReferenceCoords reference_{};     // kept from one group to the next
    std::optional<LookAhead> ahead_;  // of the group at at_, while it waits for bytes
    std::uint64_t at_ = 0;            // the next record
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
