#pragma once
// Where a pass writes the corrected file: a file that appears whole or not at all,
// chunks handed to the browser, bytes in memory.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kalvenor {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Appends bytes; "Stream write error" when they cannot all be taken.
    virtual void write(const void* data, std::size_t n) = 0;
};

class MemorySink final : public ByteSink {
  public:
    void write(const void* data, std::size_t n) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace kalvenor
