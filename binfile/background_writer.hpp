#pragma once
// Writes buffers to a ByteSink on a thread of its own, so that the pass reads
// and edits the next buffer while the system takes the last one. A small fixed set
// of equal buffers goes round between the two: memory does not grow with the file.
// The buffers are written in the order they were handed over.
//
// A write that fails stops all further writing; the error ("Stream write error") is
// thrown on the caller's thread by the next acquire() or finish() (by submit() itself
// where the system would not start a thread). The thread is
// joined before the object goes away, whatever happened; bytes not yet written by
// then are dropped (an AtomicOutput then removes its unfinished file).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "binfile/byte_sink.hpp"

namespace kalvenor {

class BackgroundWriter {
  public:
    using Buffer = std::unique_ptr<std::uint8_t[]>;

    // `count` (at least 2) buffers of `buffer_size` bytes at most, allocated as they
    // are first needed: a file the first buffer holds whole costs one buffer and no
    // thread.
    BackgroundWriter(ByteSink& output, std::size_t buffer_size, std::size_t count);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();

    // A buffer to fill, waiting for the thread to finish one when all are in use.
    // Throws the error of a write that failed.
    Buffer acquire();

    // Hands over the first `n` bytes of `buffer` to be written; the buffer comes
    // back through acquire() once they are.
    void submit(Buffer buffer, std::size_t n);

    // Writes the first `n` bytes of `last`, waits until every byte handed over is
    // written and ends the thread. Throws the error of a write that failed.
    void finish(Buffer last, std::size_t n);

    // Whether a write has failed.
    bool failed();

  private:
    // A WebAssembly page opened from disk may not start threads (that needs
    // cross-origin isolation), so that build writes every buffer in place.
#ifdef __EMSCRIPTEN__
    static constexpr bool kWriterThread = false;
#else
    static constexpr bool kWriterThread = true;
#endif

    struct Job {
        Buffer buffer;
        std::size_t size;
    };

    void run();
    // Writes on the caller's thread: when there is no thread, or none could be started.
    void write_here(const std::uint8_t* data, std::size_t n);
    void rethrow_failure();

    ByteSink& output_;
    const std::size_t buffer_size_;
    const std::size_t count_;
    std::size_t allocated_ = 0;

    std::thread thread_;
    // Write in place: the build has no threads, or the system would not start one.
    bool threadless_ = !kWriterThread;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<Buffer> free_;
    bool closing_ = false;  // write what is queued, then end
    bool abandon_ = false;  // end now, writing nothing more
    std::exception_ptr failure_;
};

}  // namespace kalvenor
