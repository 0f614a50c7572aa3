#pragma once
// The pass's byte source and sink in the browser: the data file read in slices by
// the caller's JavaScript, and the corrected bytes handed to it in chunks.

#include <cstdint>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"

namespace kalvenor::web {

class JsSource final : public ByteSource {
  public:
    explicit JsSource(std::uint64_t size) : size_(size) {}
    std::uint64_t size() const override { return size_; }
    // "Stream read error" when the caller gives fewer bytes than asked or no bytes;
    // CallbackFailed when its function threw.
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override;

  private:
    std::uint64_t size_;
};

class JsSink final : public ByteSink {
  public:
    // CallbackFailed when the caller's function threw.
    void write(const void* data, std::size_t n) override;
};

}  // namespace kalvenor::web
