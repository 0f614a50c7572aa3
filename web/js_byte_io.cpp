/*
 * Serves reads from one window of the file kept in memory and passes written chunks straight on. A
 * read that reaches outside the window has take_in move it to the read's offset and ask JavaScript
 * for the missing bytes, after which the copy is made from memory.
 */
#include "web/js_byte_io.hpp"

#include <algorithm>
#include <cstring>

#include "runtime/run_error.hpp"
#include "web/js_bridge.hpp"

namespace kalvenor::web {

void JsSource::read_exact(std::uint64_t offset, void* destination, std::size_t n) const {
    if (n == 0) return;
    // Subtracting after the first test avoids the wrap-around that offset + n could have.
    if (offset > size_ || size_ - offset < n) fail(FailureCode::ReadError, msg::kStreamReadError);
    if (offset < base_ || offset + n > base_ + length_) take_in(offset, n);
    std::memcpy(destination, buffer_.data() + (offset - base_), n);
}

void JsSource::take_in(std::uint64_t offset, std::size_t n) const {
    const std::uint64_t held_end = base_ + length_;
    if (offset >= base_ && offset <= held_end) {
        // The pass reads on from where it is: what it still needs of the bytes held
        // stays, and the caller gives the bytes after them, in file order.
        const auto keep = static_cast<std::size_t>(held_end - offset);
        std::memmove(buffer_.data(), buffer_.data() + (offset - base_), keep);
        length_ = keep;
    } else {
        length_ = 0;
    }
    base_ = offset;
    const std::size_t room = std::max<std::size_t>(
        n, static_cast<std::size_t>(std::min<std::uint64_t>(kSliceBytes, size_ - base_)));
    if (buffer_.size() < room) buffer_.resize(room);

    const std::uint64_t from = base_ + length_;
    // Above zero, since take_in runs only when part of the range is missing. With bytes 0 to 999
    // held, reading 300 at 900 keeps 100 and needs 200 more.
    const std::size_t least = n - length_;
    const auto most =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - length_, size_ - from));
    const Slice slice = read_slice(from, buffer_.data() + length_, least, most);
    // base_ and length_ already describe the bytes kept, so the repeated read asks only for the
    // rest.
    if (slice.pending) throw BytesPending{};
    if (slice.given < least) fail(FailureCode::ReadError, msg::kStreamReadError);
    length_ += slice.given;
}

void JsSink::write(const void* data, std::size_t n) {
    if (n > 0) write_chunk(data, n);
}

}  // namespace kalvenor::web
