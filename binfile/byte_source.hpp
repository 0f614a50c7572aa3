#pragma once
// Where a pass reads its data file from: a file on disk, a file the browser hands
// over in slices, bytes in memory. Its size is fixed when the pass starts.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kalvenor {

// A fed source's bytes are not there yet. The pass stops where it stands, with
// nothing half done, and is run on once they are (RecordWalk, CorrectionRun).
struct BytesPending {};

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `n` bytes at `offset` into `destination`; "Stream read error" when
    // the source holds fewer or cannot give them. A source that is fed as its bytes
    // arrive throws BytesPending when they have not arrived yet.
    virtual void read_exact(std::uint64_t offset, void* destination, std::size_t n) const = 0;
};

// The source's first 16-bit word, which tells the file's version; "Stream read
// error" when it holds fewer than 2 bytes.
std::uint16_t read_version(const ByteSource& source);

// Bytes held in memory (not copied: they must outlive the source).
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override;

  private:
    const std::vector<std::uint8_t>& bytes_;
};

}  // namespace kalvenor
