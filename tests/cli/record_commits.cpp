// Loaded with LD_PRELOAD into kalvenor-cli by a test: logs every fdatasync(), fsync()
// and rename() to the file KALVENOR_TEST_COMMIT_LOG names, one line each, so that the
// test can see what was flushed before and after a file was put in place:
//   fdatasync <inode>       fsync <inode>       rename <inode> <new path>
// With KALVENOR_TEST_KILL_AT_RENAME set, the program is killed (SIGKILL) when it
// first renames a file, as a power cut or `kill -9` would stop it there.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

void log_line(const std::string& line) {
    const char* path = std::getenv("KALVENOR_TEST_COMMIT_LOG");
    if (path == nullptr) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) std::abort();
    ::close(fd);
}

std::string inode_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? std::to_string(st.st_ino) : "?";
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fdatasync(int fd) {
    log_line("fdatasync " + inode_of(fd));
    return real<int (*)(int)>("fdatasync")(fd);
}

extern "C" int fsync(int fd) {
    log_line("fsync " + inode_of(fd));
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int rename(const char* from, const char* to) {
    if (std::getenv("KALVENOR_TEST_KILL_AT_RENAME") != nullptr) std::raise(SIGKILL);
    struct stat st {};
    const std::string inode = ::lstat(from, &st) == 0 ? std::to_string(st.st_ino) : "?";
    const int result = real<int (*)(const char*, const char*)>("rename")(from, to);
    if (result == 0) log_line("rename " + inode + " " + to);
    return result;
}
