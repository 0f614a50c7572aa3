/*
 * Passes filled buffers to a ByteSink through a queue and takes them back through a free list. A
 * buffer leaves acquire(), is queued by submit(), written by run() and pushed onto free_, where
 * acquire() finds it again. Both sides wait on the one condition variable, so each rechecks its
 * own condition after waking. The first submit() starts the thread; finish() comes last, since
 * closing_ is never cleared.
 */
#include "binfile/background_writer.hpp"

#include <system_error>
#include <utility>

namespace kalvenor {

BackgroundWriter::BackgroundWriter(ByteSink& output, std::size_t buffer_size, std::size_t count)
    : output_(output), buffer_size_(buffer_size), count_(count) {
    // Room for every buffer up front, so that handing one back on the writer thread need not
    // allocate.
    free_.reserve(count);
}

BackgroundWriter::~BackgroundWriter() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        abandon_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWriter::rethrow_failure() {
    if (failure_) std::rethrow_exception(failure_);
}

BackgroundWriter::Buffer BackgroundWriter::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        rethrow_failure();
        if (!free_.empty()) {
            Buffer buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
        if (allocated_ < count_) {
            ++allocated_;
            return Buffer(new std::uint8_t[buffer_size_]);
        }
        changed_.wait(lock);
    }
}

void BackgroundWriter::submit(Buffer buffer, std::size_t n) {
    if (!thread_.joinable() && !threadless_) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            threadless_ = true;
        }
    }
    // No lock is held here: write_here() takes mutex_ itself when the write fails, and locking it
    // twice would deadlock.
    if (threadless_) {
        write_here(buffer.get(), n);
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(Job{std::move(buffer), n});
    }
    changed_.notify_all();
}

void BackgroundWriter::finish(Buffer last, std::size_t n) {
    // Without a thread the queue is empty, so writing directly keeps the order.
    if (!thread_.joinable()) {
        write_here(last.get(), n);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(Job{std::move(last), n});
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
    rethrow_failure();  // the thread has ended: no lock needed
}

void BackgroundWriter::write_here(const std::uint8_t* data, std::size_t n) {
    try {
        output_.write(data, n);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        throw;
    }
}

bool BackgroundWriter::failed() {
    const std::lock_guard lock(mutex_);
    return failure_ != nullptr;
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return abandon_ || closing_ || !queue_.empty(); });
        // Closing ends the loop only once the queue is drained; abandoning ends it with jobs still
        // queued.
        if (abandon_ || queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // After a failed write nothing more is written; buffers still come back, so
        // that the caller never waits for one in vain.
        if (!failure_) {
            // Unlocked during the slow write, so that the caller can go on acquiring and
            // submitting.
            lock.unlock();
            std::exception_ptr error;
            try {
                output_.write(job.buffer.get(), job.size);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            failure_ = error;
        }
        free_.push_back(std::move(job.buffer));
        changed_.notify_all();
    }
}

}  // namespace kalvenor
