// Loaded with LD_PRELOAD into kalvenor-cli by a test: every rename() that puts a
// corrected data file in place is followed at once by a signal, as if the user had
// interrupted the program just after the file was stored. The signal is SIGTERM,
// or the number in KALVENOR_TEST_SIGNAL.

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && std::strstr(to, "_UniCorr.") != nullptr &&
        std::strstr(to, ".csv") == nullptr) {
        const char* number = std::getenv("KALVENOR_TEST_SIGNAL");
        std::raise(number != nullptr ? std::atoi(number) : SIGTERM);
    }
    return result;
}
