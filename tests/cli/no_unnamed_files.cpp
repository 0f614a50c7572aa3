// Loaded with LD_PRELOAD into kalvenor-cli by a test: the file system takes no
// unnamed files (open with O_TMPFILE fails with EOPNOTSUPP, as on many network and
// removable-disc file systems), so outputs go to hidden temporary files. With
// KALVENOR_TEST_KILL_AT_FLUSH set, the program is killed (SIGKILL) when it first
// flushes a file, just before the file would be put in place: as a power cut or a
// kill -9 would leave it.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>

namespace {

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char*, int, ...);

int open_without_unnamed_files(Open next, const char* path, int flags, va_list modes) {
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
                            ? static_cast<mode_t>(va_arg(modes, int))
                            : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list modes;
    va_start(modes, flags);
    const int fd = open_without_unnamed_files(real<Open>("open"), path, flags, modes);
    va_end(modes);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list modes;
    va_start(modes, flags);
    const int fd = open_without_unnamed_files(real<Open>("open64"), path, flags, modes);
    va_end(modes);
    return fd;
}

extern "C" int fdatasync(int fd) {
    if (std::getenv("KALVENOR_TEST_KILL_AT_FLUSH") != nullptr) std::raise(SIGKILL);
    return real<int (*)(int)>("fdatasync")(fd);
}
