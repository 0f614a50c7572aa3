#include "binfile/input_window.hpp"

#include <algorithm>
#include <cstring>

#include "binfile/record_layout.hpp"

namespace kalvenor {

InputWindow::InputWindow(const InputFile& input, AtomicOutput* output)
    : input_(input),
      output_(output),
      // A file smaller than the buffer gets a buffer of its own size: the fuzzer and
      // the tests pass thousands of small files, and under the sanitizers every large
      // allocation is slow.
      capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(kCapacity, input.size()))),
      buffer_(new std::uint8_t[capacity_]) {}

void InputWindow::set_mark(std::uint64_t offset) {
    mark_ = std::max(mark_, offset);
}

void InputWindow::emit(const std::uint8_t* data, std::size_t n) {
    if (output_ != nullptr && n > 0) output_->write(data, n);
}

void InputWindow::emit_until(std::uint64_t offset) {
    if (emitted_ >= offset) return;
    const std::uint64_t buffered_end = base_ + length_;
    if (emitted_ < buffered_end) {
        const std::uint64_t end = std::min(offset, buffered_end);
        emit(buffer_.get() + (emitted_ - base_), static_cast<std::size_t>(end - emitted_));
        emitted_ = end;
    }
    // What lies beyond the buffer (a long data block the walk stepped over) goes
    // through the buffer chunk by chunk, or is skipped when there is no output.
    if (output_ == nullptr) {
        emitted_ = offset;
        return;
    }
    while (emitted_ < offset) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, offset - emitted_));
        input_.read_exact(emitted_, buffer_.get(), n);
        base_ = emitted_;
        length_ = n;
        emit(buffer_.get(), n);
        emitted_ += n;
    }
}

std::uint8_t* InputWindow::fetch(std::uint64_t offset, std::size_t n) {
    const std::uint64_t end = offset + n;
    if (offset >= base_ && end <= base_ + length_) return buffer_.get() + (offset - base_);
    if (end - mark_ > capacity_) return nullptr;

    // Slide when bytes lie behind the mark and little lies after it: the walk then
    // keeps reusing the front of the buffer, which stays in the cache, and moves less
    // than a header each time. A look-ahead reads on behind its disc group instead,
    // unless the buffer is full.
    const bool little_to_keep =
        base_ + length_ - std::min(mark_, base_ + length_) <= kMaxHeaderSize;
    if ((mark_ > base_ && little_to_keep) || end - base_ > capacity_) {
        // Write out and drop what lies before the mark, keep the rest.
        emit_until(mark_);
        const std::uint64_t buffered_end = base_ + length_;
        if (mark_ >= buffered_end) {
            length_ = 0;
        } else {
            const auto drop = static_cast<std::size_t>(mark_ - base_);
            length_ -= drop;
            std::memmove(buffer_.get(), buffer_.get() + drop, length_);
        }
        base_ = mark_;
    }
    // Read on in whole chunks, as far as asked for.
    const std::uint64_t fill_from = base_ + length_;
    const std::uint64_t wanted = (end - fill_from + kChunk - 1) / kChunk * kChunk;
    const auto fill = static_cast<std::size_t>(
        std::min({wanted, std::uint64_t{capacity_ - length_}, input_.size() - fill_from}));
    input_.read_exact(fill_from, buffer_.get() + length_, fill);
    length_ += fill;
    return buffer_.get() + (offset - base_);
}

std::uint8_t* InputWindow::fetch_far(std::uint64_t offset, std::size_t n) {
    if (!far_) far_.reset(new std::uint8_t[kFarCapacity]);
    if (offset < far_base_ || offset + n > far_base_ + far_length_) {
        far_base_ = offset;
        far_length_ =
            static_cast<std::size_t>(std::min<std::uint64_t>(kFarCapacity, input_.size() - offset));
        input_.read_exact(far_base_, far_.get(), far_length_);
    }
    return far_.get() + (offset - far_base_);
}

void InputWindow::flush() {
    emit_until(mark_);
}

}  // namespace kalvenor
