#pragma once
// A generated file written through a large buffer into a temporary file beside its
// path, and renamed onto the path only by commit(). Without commit (a failure, an
// exception) the temporary file is removed and whatever stood at the path before
// is left as it was.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/byte_sink.hpp"

namespace kalvenor::tools {

class StreamedFile : public ByteSink {
  public:
    // Creates the temporary file; throws std::runtime_error naming the path and the
    // system's reason when it cannot.
    explicit StreamedFile(std::filesystem::path path, std::size_t buffer_size = 4u << 20);
    ~StreamedFile() override;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    void write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t written() const override { return written_; }

    // Writes what is buffered, closes the file and renames it onto the path.
    void commit();

    // From now on an interrupt (SIGINT, SIGTERM, SIGHUP) removes the temporary
    // file of the StreamedFile created last, then ends the program as the signal
    // would. For a program that writes one file at a time.
    static void remove_on_interrupt();

  private:
    void flush();
    [[noreturn]] void fail(const std::string& what, int error_number) const;

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace kalvenor::tools
