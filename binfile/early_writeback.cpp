#include "binfile/early_writeback.hpp"

#include <fcntl.h>

#include <system_error>

namespace kalvenor {

namespace {
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(__EMSCRIPTEN__)
constexpr bool kHint = true;
void start_writing(int fd, std::uint64_t from, std::uint64_t to) {
    ::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from),
                      SYNC_FILE_RANGE_WRITE);
}
#else
// Windows has no such hint: its cache writes a file out on its own schedule, and the
// only way to ask for the bytes is FlushFileBuffers, which waits for all of them.
constexpr bool kHint = false;
void start_writing(int, std::uint64_t, std::uint64_t) {}
#endif
}  // namespace

void EarlyWriteback::written(int fd, std::uint64_t total) {
    const std::uint64_t batches = total / kBatch * kBatch;
    if (!kHint || unavailable_ || batches == 0) return;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this, fd] { run(fd); });
        } catch (const std::system_error&) {
            unavailable_ = true;
            return;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        if (batches <= requested_) return;
        requested_ = batches;
    }
    changed_.notify_all();
}

void EarlyWriteback::stop() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EarlyWriteback::run(int fd) {
    std::uint64_t handed_on = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || requested_ > handed_on; });
        // What is left goes with the flush that follows, or not at all.
        if (stopping_) return;
        const std::uint64_t to = requested_;
        lock.unlock();
        start_writing(fd, handed_on, to);
        handed_on = to;
        lock.lock();
    }
}

}  // namespace kalvenor
