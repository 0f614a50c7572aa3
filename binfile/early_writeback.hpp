#pragma once
// Hands a file's bytes to the disc in large batches while the file is still being
// written, on a thread of its own: the disc then works while the writer goes on, and
// the flush that makes the file durable at its end finds little left to do. A hint
// to the system only: nothing waits for it, and a write that fails shows at that
// flush. Small files (under one batch) never start the thread; where the system
// has no such hint, nothing happens at all.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kalvenor {

class EarlyWriteback {
  public:
    // Larger batches let the file system lay the file out in larger pieces; smaller
    // ones start the disc sooner. Measured best around this size.
    static constexpr std::uint64_t kBatch = std::uint64_t{32} << 20;

    EarlyWriteback() = default;
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;
    ~EarlyWriteback() { stop(); }

    // The first `total` bytes of the open file `fd` are written: every batch now
    // complete is handed on.
    void written(int fd, std::uint64_t total);

    // Ends the thread; what it was not yet given goes with the flush. Must come
    // before the file is flushed or closed.
    void stop();

  private:
    void run(int fd);

    std::thread thread_;
    bool unavailable_ = false;  // no hint here, or no thread could be started

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t requested_ = 0;  // bytes to hand on
    bool stopping_ = false;
};

}  // namespace kalvenor
