// Loaded with LD_PRELOAD into kalvenor-cli by a test: every rename() that puts a
// corrected data file in place is followed at once by SIGTERM, as if the user had
// interrupted the program just after the file was stored.

#include <dlfcn.h>

#include <csignal>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && std::strstr(to, "_UniCorr.") != nullptr &&
        std::strstr(to, ".csv") == nullptr) {
        std::raise(SIGTERM);
    }
    return result;
}
