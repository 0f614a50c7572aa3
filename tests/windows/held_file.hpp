#pragma once
// A file held open by this process as another program would hold it: a
// spreadsheet (no sharing at all), or a pass still writing its output (others may
// read and move it, but not open it alone).

#include <windows.h>

#include <filesystem>
#include <stdexcept>

namespace kalvenor::test {

class HeldFile {
  public:
    HeldFile(const std::filesystem::path& path, DWORD share) {
        handle_ = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold the file");
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// How a spreadsheet holds an open file: nobody else may read, write or remove it.
constexpr DWORD kNoSharing = 0;
// How a live output holds its temporary file.
constexpr DWORD kAsALiveOutput = FILE_SHARE_READ | FILE_SHARE_DELETE;

}  // namespace kalvenor::test
