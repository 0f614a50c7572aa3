// Loaded with LD_PRELOAD into kalvenor-cli by a test: the first time the pass reads
// from the file whose name ends in KALVENOR_TEST_SIGNAL_FILE, the signal numbered
// KALVENOR_TEST_SIGNAL is raised, as if the user had interrupted the program while
// it corrected that file. (Only reads of more than the 2 bytes that tell a file's
// version count: those come from the pass itself.)

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool raised = false;

void signal_once(int fd, std::size_t n) {
    const char* file = std::getenv("KALVENOR_TEST_SIGNAL_FILE");
    const char* number = std::getenv("KALVENOR_TEST_SIGNAL");
    if (raised || n <= 2 || file == nullptr || number == nullptr) return;
    char path[4096];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    if (length <= 0 || !std::string_view(path, static_cast<std::size_t>(length)).ends_with(file))
        return;
    raised = true;
    std::raise(std::atoi(number));
}

using Pread = ssize_t (*)(int, void*, std::size_t, off_t);

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, std::size_t n, off_t offset) {
    signal_once(fd, n);
    return reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"))(fd, buffer, n, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, std::size_t n, off_t offset) {
    signal_once(fd, n);
    return reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread64"))(fd, buffer, n, offset);
}
