#pragma once
// The pass's view of its input: a buffer that moves forward through the file.
// Headers are read and edited where they lie in the buffer; a full buffer goes to
// the output as it stands, with its edits, while the pass goes on in the next one,
// which starts at the mark with whatever the pass still needs carried over. A disc
// group's look-ahead is served from the buffer while the group fits, and from a
// small second buffer beyond that.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "binfile/background_writer.hpp"
#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"

namespace kalvenor {

class InputWindow {
  public:
    // Buffers going round between the pass and the output's thread. A buffer no
    // larger than a core's second-level cache is still there, for the most part, when
    // the other thread writes it out; larger ones measured markedly slower.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    static constexpr std::size_t kBuffers = 4;
    static constexpr std::size_t kFarCapacity = std::size_t{1} << 20;
    // Reads go in chunks of this size, small enough that the bytes are still in the
    // processor's cache when the walk looks at their headers. In the browser each
    // read is a call out to JavaScript, which costs more than the cache saves.
#ifdef __EMSCRIPTEN__
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
#else
    static constexpr std::size_t kChunk = std::size_t{256} << 10;
#endif

    // `output` may be null: then the walk only reads, and a data block it steps over
    // beyond the buffer is not read at all.
    InputWindow(const ByteSource& input, ByteSink* output);

    // Every byte before `offset` is final: it may be written out and dropped. The
    // mark never moves back, and may lie beyond the buffered bytes.
    void set_mark(std::uint64_t offset);
    std::uint64_t mark() const {
        return mark_;
    }

    // `n` bytes at `offset` (at or after the mark, and within the file), in the
    // buffer, where they may be edited until the mark passes them. Null when they
    // lie too far beyond the mark for the buffer to hold both. A pointer from an
    // earlier call may no longer be used.
    std::uint8_t* fetch(std::uint64_t offset, std::size_t n) {
        if (offset >= base_ && offset + n <= base_ + length_)
            return buffer_.get() + (offset - base_);
        return fetch_beyond(offset, n);
    }

    // `n` bytes at `offset` (within the file), read into the second buffer, for
    // reading only. Valid until the next call.
    std::uint8_t* fetch_far(std::uint64_t offset, std::size_t n);

    // Writes out everything up to the mark and waits until the output has it all.
    // The window's last call.
    void flush();

    // Whether writing to the output has failed.
    bool output_failed() {
        return writer_ && writer_->failed();
    }

  private:
    std::uint8_t* fetch_beyond(std::uint64_t offset, std::size_t n);
    void restart_at_mark();

    const ByteSource& input_;
    std::optional<BackgroundWriter> writer_;  // when there is an output
    std::size_t capacity_;  // of each buffer: kCapacity, or the file's size when smaller
    BackgroundWriter::Buffer buffer_;
    std::uint64_t base_ = 0;  // file offset of buffer_[0]
    std::size_t length_ = 0;  // bytes of the file held from base_
    std::uint64_t mark_ = 0;
    std::unique_ptr<std::uint8_t[]> far_;
    std::uint64_t far_base_ = 0;
    std::size_t far_length_ = 0;
};

}  // namespace kalvenor
