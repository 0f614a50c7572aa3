#pragma once
// The pass's byte source and sink in the browser: the data file read in slices by
// the caller's JavaScript, and the corrected bytes handed to it in chunks.

#include <cstdint>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"

namespace kalvenor::web {

// The caller's JavaScript hands over the file's bytes as it has them: as many as
// the pass needs at the least, more where it has them (a page gets its file in large
// slices). They are held here, from where the pass needs them next. When the caller
// has none yet the read throws BytesPending and is asked again once the pass goes on.
class JsSource final : public ByteSource {
  public:
    // The most bytes held beyond what one read needs: as much as the caller may give
    // in one go.
    static constexpr std::size_t kSliceBytes = std::size_t{4} << 20;

    explicit JsSource(std::uint64_t size) : size_(size) {}
    std::uint64_t size() const override { return size_; }
    // "Stream read error" when the caller gives fewer bytes than asked or no bytes;
    // CallbackFailed when its function threw; BytesPending when it has none yet.
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override;

  private:
    // Makes [offset, offset + n) held, asking the caller for what is missing.
    void take_in(std::uint64_t offset, std::size_t n) const;

    std::uint64_t size_;
    // The bytes held: buffer_[0, length_) is the file from base_.
    mutable std::vector<std::uint8_t> buffer_;
    mutable std::uint64_t base_ = 0;
    mutable std::size_t length_ = 0;
};

class JsSink final : public ByteSink {
  public:
    // CallbackFailed when the caller's function threw.
    void write(const void* data, std::size_t n) override;
};

}  // namespace kalvenor::web
