#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/temporary_name.hpp"
#include "runtime/file_identity_windows.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "runtime/system_path.hpp"
#include "runtime/windows_error.hpp"

namespace kalvenor {

namespace {

constexpr int kCreateAttempts = 100;

[[noreturn]] void cannot_create(const std::filesystem::path& target, std::string_view reason) {
    fail(FailureCode::CannotCreate, msg::cannot_create_file(path_text(target), reason));
}

[[noreturn]] void cannot_create(const std::filesystem::path& target, int error_number) {
    cannot_create(target, system_reason(error_number));
}

HANDLE handle_of(const UniqueFd& fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get()));
}

// Marks an open file (opened with DELETE access) to go when its last handle closes.
bool delete_on_close(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// Removes the hidden temporary files in `folder` that no live output holds: the
// leftovers of a pass that was killed. An output keeps its file open, so a leftover
// is one that opens without sharing; links are never followed, and whatever cannot
// be opened so stays (it is only a leftover). So do the files in `keep`, whatever
// they are named: the inputs of the call.
void remove_abandoned_temporaries(const std::filesystem::path& folder,
                                  std::span<const FileIdentity> keep) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (!is_temporary_name(path_text(it->path().filename()))) continue;
        const HANDLE handle =
            ::CreateFileW(it->path().c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(handle, &info) != 0 &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            std::find(keep.begin(), keep.end(), identity_from(info)) == keep.end()) {
            delete_on_close(handle);
        }
        ::CloseHandle(handle);
    }
}

// Whether a failed move says that another program has the target open.
bool held_elsewhere(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

}  // namespace

AtomicOutput::AtomicOutput(std::filesystem::path target, std::optional<FileIdentity> input,
                           std::span<const FileIdentity> keep)
    : target_(std::move(target)), input_(input) {
    // A device's name is no file to write: "CON.csv" would be the console.
    if (const std::optional<std::string> device = device_name_base(target_)) {
        cannot_create(target_, msg::device_name(*device));
    }
    refuse_the_input();
    // A read-only file at the target stays protected, as it would be if it were
    // opened for writing; a folder there is no file to replace.
    const DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) cannot_create(target_, EISDIR);
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) cannot_create(target_, EACCES);
    }
    remove_leftovers(keep);
    create_named_temporary();
}

void AtomicOutput::remove_leftovers(std::span<const FileIdentity> keep) const {
    std::vector<FileIdentity> leave(keep.begin(), keep.end());
    if (input_) leave.push_back(*input_);
    remove_abandoned_temporaries(folder_of(target_), leave);
}

void AtomicOutput::create_named_temporary() {
    std::mt19937_64 engine(std::random_device{}());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path candidate = temporary_name_beside(target_, engine);
        // Sharing delete lets this output move the file while it holds it; any open
        // handle keeps a cleaning pass (which opens without sharing) away.
        const HANDLE handle = ::CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            cannot_create(target_, errno_from_windows_error(error));
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        if (fd < 0) {
            delete_on_close(handle);
            ::CloseHandle(handle);
            cannot_create(target_, EMFILE);
        }
        fd_ = UniqueFd(fd);
        temporary_ = std::move(candidate);
        return;
    }
    cannot_create(target_, EEXIST);
}

AtomicOutput::~AtomicOutput() {
    writeback_.stop();
    if (committed_ || !fd_) return;
    // Goes with its handle; no other pass can have taken it meanwhile.
    if (!delete_on_close(handle_of(fd_))) {
        fd_.reset();
        ::DeleteFileW(temporary_.c_str());
        return;
    }
    fd_.reset();
}

void AtomicOutput::refuse_the_input() const {
    if (input_ && identity_of(target_) == input_) cannot_create(target_, kItIsTheInput);
}

void AtomicOutput::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    const HANDLE handle = handle_of(fd_);
    while (n > 0) {
        const DWORD chunk = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
        DWORD put = 0;
        if (::WriteFile(handle, p, chunk, &put, nullptr) == 0 || put == 0) {
            fail(FailureCode::WriteError, msg::kStreamWriteError);
        }
        p += put;
        n -= put;
        written_ += put;
    }
    writeback_.written(fd_.get(), written_);
}

void AtomicOutput::commit() {
    refuse_the_input();
    // The bytes reach the disc before the file takes the target's name, so that after
    // a power cut the target holds either the earlier file or the whole new one.
    writeback_.stop();
    if (::FlushFileBuffers(handle_of(fd_)) == 0)
        fail(FailureCode::WriteError, msg::kStreamWriteError);
    // Moved while still open; write-through returns once the new name is on the disc.
    if (::MoveFileExW(temporary_.c_str(), target_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = ::GetLastError();
        if (held_elsewhere(error)) cannot_create(target_, kHeldByAnotherProgram);
        cannot_create(target_, errno_from_windows_error(error));
    }
    committed_ = true;
    fd_.reset();
}

}  // namespace kalvenor
