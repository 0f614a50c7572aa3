#pragma once
// A generated file written through a large buffer into the core's atomic output:
// it appears at its path, complete, only on commit(). Without commit (a failure, an
// exception, an interrupt) nothing new is left and whatever stood at the path
// before stays as it was.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/byte_sink.hpp"

namespace kalvenor::demo {

class StreamedFile : public ByteSink {
  public:
    // Creates the hidden temporary file; throws the atomic output's "Cannot create
    // file ..." error, which names the path and the system's reason.
    explicit StreamedFile(std::filesystem::path path, std::size_t buffer_size = 4u << 20);

    // Buffers the bytes. Each time the buffer is handed to the file, an interrupt
    // noted by a live cli::InterruptGuard ends the writing with cli::Interrupted.
    void write(const void* data, std::size_t n) override;
    std::uint64_t written() const { return written_; }

    // Writes what is buffered and renames the file onto the path.
    void commit();

  private:
    void flush();

    AtomicOutput out_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace kalvenor::demo
