#pragma once
// The record walk shared by the correction pass and the file scan: every record
// in file order, stepping by PointCount, and at each disc group (a grain-1 record
// with data) a look-ahead over the records with the same DiscKey, stepping by
// RecordLength, to find the group's reference grains. Region-of-interest records
// (record_layout.hpp) are stepped over whole, by the walk and the look-ahead alike.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "binfile/disc_geometry.hpp"
#include "binfile/record_header.hpp"
#include "binfile/record_layout.hpp"

namespace kalvenor {

struct DiscGroup {
    std::uint64_t offset = 0;  // of the grain-1 record that opens it
    std::uint64_t end = 0;     // where the look-ahead stopped: the next key, or the end
    DiscKey key;
    // How often each reference grain (1, 10, 91, 100) was met, and their sum.
    std::array<std::int32_t, 4> found{};
    std::int32_t reference_count = 0;
    // The reference coordinates after the look-ahead. A grain the group lacks keeps
    // the coordinates of the last group that had it (or 0).
    ReferenceCoords reference;
};

class WalkVisitor {
  public:
    virtual ~WalkVisitor() = default;
    // A disc group's look-ahead is done. Returning false ends the walk here.
    virtual bool disc_group(const DiscGroup& group) = 0;
    // Every measurement record, in file order, after the group it opens (if any). The header may
    // be edited; with an output, the edited bytes are what is written.
    virtual void record(BinRecordHeader& header, std::uint64_t offset) = 0;
    // A region-of-interest record, in file order; it is copied as it is.
    virtual void region_of_interest(std::uint64_t offset) = 0;
};

using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

enum class WalkEnd { Completed, Stopped };

// Walks `input` from byte 0 to its end. With an `output`, every byte is written to
// it, headers as the visitor left them. Run-time errors carry the byte offset of
// the record where they happened.
WalkEnd walk_records(const ByteSource& input, BinRecordLayout layout, ByteSink* output,
                     WalkVisitor& visitor, const ProgressCallback& progress = {});

// The same walk as an object that can stop where its source has no bytes yet and
// go on from there. A record is taken whole or not at all: every read it needs comes
// before the visitor hears of it, so a walk that stops and goes on tells the visitor
// exactly what one run would. Everything given must outlive the walk.
class RecordWalk {
  public:
    RecordWalk(const ByteSource& input, BinRecordLayout layout, ByteSink* output,
               WalkVisitor& visitor, const ProgressCallback& progress = {});
    ~RecordWalk();
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    // Walks on to the end. Lets BytesPending through when the source has no bytes
    // yet; called again, it goes on where it stopped.
    WalkEnd run();

    class Steps;

  private:
    std::unique_ptr<Steps> steps_;
};

}  // namespace kalvenor
