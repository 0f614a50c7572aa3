/*
 * Collects small writes in one buffer and passes them on to out_ when it is full or at commit().
 */
#include "demo/streamed_file.hpp"

#include <algorithm>
#include <cstring>

#include "cli/interrupt_guard.hpp"

namespace kalvenor::demo {

// buffer_size must be above zero, or write() could never make progress.
StreamedFile::StreamedFile(std::filesystem::path path, std::size_t buffer_size)
    : out_(std::move(path)), buffer_(buffer_size) {}

void StreamedFile::write(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        if (used_ == buffer_.size()) flush();
        const std::size_t part = std::min(n, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes, part);
        used_ += part;
        written_ += part;
        bytes += part;
        n -= part;
    }
}

void StreamedFile::flush() {
    // An interrupt noted by the guard is acted on here, before more bytes go out.
    cli::InterruptGuard::check();
    out_.write(buffer_.data(), used_);
    used_ = 0;
}

void StreamedFile::commit() {
    flush();
    out_.commit();
}

}  // namespace kalvenor::demo
