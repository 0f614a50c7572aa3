#pragma once
// Sinks that take a given number of bytes and then fail as a full disk does, with
// "Stream write error": write failures staged in memory, the same on every system
// the tests run on.

#include <cstddef>
#include <string_view>

#include "binfile/byte_sink.hpp"
#include "binfile/factors_table.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::test {

// Takes `limit` bytes, handing them on to `next` where there is one; the write that
// would go beyond them hands on the part that fits and fails.
class FailingSink final : public ByteSink {
  public:
    explicit FailingSink(std::size_t limit, ByteSink* next = nullptr)
        : limit_(limit), next_(next) {}

    void write(const void* data, std::size_t n) override {
        const std::size_t fits = n < limit_ - taken_ ? n : limit_ - taken_;
        if (next_ && fits > 0) next_->write(data, fits);
        taken_ += fits;
        if (fits < n) fail(FailureCode::WriteError, msg::kStreamWriteError);
    }

    std::size_t taken() const { return taken_; }

  private:
    std::size_t limit_;
    std::size_t taken_ = 0;
    ByteSink* next_;
};

// A text sink that takes `limit` characters into `next`, then fails likewise.
inline TextSink failing_text_sink(std::size_t limit, TextSink next) {
    return [limit, next = std::move(next), taken = std::size_t{0}](std::string_view chunk) mutable {
        const std::size_t fits = chunk.size() < limit - taken ? chunk.size() : limit - taken;
        if (fits > 0) next(chunk.substr(0, fits));
        taken += fits;
        if (fits < chunk.size()) fail(FailureCode::WriteError, msg::kStreamWriteError);
    };
}

}  // namespace kalvenor::test
