#include "binfile/input_window.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kalvenor {

InputWindow::InputWindow(const ByteSource& input, ByteSink* output)
    : input_(input),
      // A file smaller than the buffer gets a buffer of its own size: the fuzzer and
      // the tests pass thousands of small files, and under the sanitizers every large
      // allocation is slow.
      capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(kCapacity, input.size()))) {
    if (output != nullptr) {
        writer_.emplace(*output, capacity_, kBuffers);
        buffer_ = writer_->acquire();
    } else {
        buffer_.reset(new std::uint8_t[capacity_]);
    }
}

void InputWindow::set_mark(std::uint64_t offset) {
    mark_ = std::max(mark_, offset);
}

void InputWindow::restart_at_mark() {
    const std::uint64_t buffered_end = base_ + length_;
    const std::uint64_t keep_from = std::min(mark_, buffered_end);
    const auto done = static_cast<std::size_t>(keep_from - base_);
    const auto keep = static_cast<std::size_t>(buffered_end - keep_from);
    if (done > 0) {
        if (writer_) {
            BackgroundWriter::Buffer next = writer_->acquire();
            std::memcpy(next.get(), buffer_.get() + done, keep);
            writer_->submit(std::exchange(buffer_, std::move(next)), done);
        } else {
            std::memmove(buffer_.get(), buffer_.get() + done, keep);
        }
    }
    base_ = keep_from;
    length_ = keep;
    if (mark_ <= buffered_end) return;

    // The walk stepped over a data block beyond the buffer: it goes to the output
    // through the buffers, or is not read at all when there is no output.
    if (writer_) {
        while (base_ < mark_) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, mark_ - base_));
            input_.read_exact(base_, buffer_.get(), n);
            BackgroundWriter::Buffer next = writer_->acquire();
            writer_->submit(std::exchange(buffer_, std::move(next)), n);
            base_ += n;
        }
    }
    base_ = mark_;
}

std::uint8_t* InputWindow::fetch_beyond(std::uint64_t offset, std::size_t n) {
    const std::uint64_t end = offset + n;
    if (end - mark_ > capacity_) return nullptr;

    // A buffer is filled to its end before the next one starts at the mark. A
    // look-ahead thus reads on behind its disc group, and the group is carried over
    // only when it meets the buffer's end.
    if (end - base_ > capacity_) restart_at_mark();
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
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kFarCapacity, input_.size() - offset));
        // Forgotten first: a read that fails, or has to wait for its bytes, leaves no
        // bytes claimed that were never read.
        far_length_ = 0;
        input_.read_exact(offset, far_.get(), length);
        far_base_ = offset;
        far_length_ = length;
    }
    return far_.get() + (offset - far_base_);
}

void InputWindow::flush() {
    if (!writer_) return;
    if (mark_ > base_ + length_) restart_at_mark();
    writer_->finish(std::move(buffer_), static_cast<std::size_t>(mark_ - base_));
}

}  // namespace kalvenor
