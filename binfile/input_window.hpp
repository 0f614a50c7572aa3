#pragma once
// The pass's view of its input: a large buffer that slides forward through the
// file. Headers are read and edited where they lie in the buffer; everything the
// walk has finished with is passed on to the output straight from the buffer, so
// the output is the input with its edits and nothing is copied twice. A disc
// group's look-ahead is served from the buffer while the group fits, and from a
// small second buffer beyond that.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "binfile/atomic_output.hpp"
#include "binfile/input_file.hpp"

namespace kalvenor {

class InputWindow {
  public:
    static constexpr std::size_t kCapacity = std::size_t{8} << 20;
    static constexpr std::size_t kFarCapacity = std::size_t{1} << 20;
    // Reads and writes go in chunks of this size, small enough that bytes are still in
    // the processor's cache when they are written out after being read.
    static constexpr std::size_t kChunk = std::size_t{256} << 10;

    // `output` may be null: then the walk only reads, and data blocks it steps over
    // are not read at all.
    InputWindow(const InputFile& input, AtomicOutput* output);

    // Every byte before `offset` is final: it may be written out and dropped. The
    // mark never moves back, and may lie beyond the buffered bytes.
    void set_mark(std::uint64_t offset);
    std::uint64_t mark() const { return mark_; }

    // `n` bytes at `offset` (at or after the mark, and within the file), in the
    // buffer, where they may be edited until the mark passes them. Null when they
    // lie too far beyond the mark for the buffer to hold both.
    std::uint8_t* fetch(std::uint64_t offset, std::size_t n);

    // `n` bytes at `offset` (within the file), read into the second buffer, for
    // reading only. Valid until the next call.
    std::uint8_t* fetch_far(std::uint64_t offset, std::size_t n);

    // Writes out everything up to the mark.
    void flush();

  private:
    void emit_until(std::uint64_t offset);
    void emit(const std::uint8_t* data, std::size_t n);

    const InputFile& input_;
    AtomicOutput* output_;
    std::size_t capacity_;  // kCapacity, or the file's size when that is smaller
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t base_ = 0;  // file offset of buffer_[0]
    std::size_t length_ = 0;  // bytes of the file held from base_
    std::uint64_t mark_ = 0;
    std::uint64_t emitted_ = 0;  // every byte before this has gone to the output
    std::unique_ptr<std::uint8_t[]> far_;
    std::uint64_t far_base_ = 0;
    std::size_t far_length_ = 0;
};

}  // namespace kalvenor
