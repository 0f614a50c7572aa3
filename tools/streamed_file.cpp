/*
 * Gathers written bytes in a buffer and hands them to out_ when more arrive at a full one;
 * commit() hands over the rest before it commits out_.
 */
#include "tools/streamed_file.hpp"

#include <algorithm>
#include <cstring>

#include "cli/interrupt_guard.hpp"

namespace kalvenor::tools {

StreamedFile::StreamedFile(std::filesystem::path path, std::size_t buffer_size)
    : out_(std::move(path)), buffer_(buffer_size) {}

void StreamedFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (used_ == buffer_.size()) flush();
        // With 5 of 8 bytes used, 10 more go in as 3, then 7 after a flush.
        const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        written_ += n;
        bytes = bytes.subspan(n);
    }
}

void StreamedFile::flush() {
    cli::InterruptGuard::check();
    out_.write(buffer_.data(), used_);
    used_ = 0;
}

void StreamedFile::commit() {
    flush();
    out_.commit();
}

}  // namespace kalvenor::tools
