#include "cli/interrupt_guard.hpp"

#include <csignal>
#include <iterator>

namespace kalvenor::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one process-wide note a signal handler may leave: which signal came.
volatile std::sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int signal_number) {
    noted_signal = signal_number;
}

struct sigaction saved[sizeof kSignals / sizeof kSignals[0]];

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes carry on; the pass stops itself
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &saved[i]);
        sigaddset(&set, kSignals[i]);
    }
    // A signal the program was started with blocked and pending is noted now too.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

InterruptGuard::~InterruptGuard() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &saved[i], nullptr);
    if (noted_signal != 0) std::raise(noted_signal);
}

void InterruptGuard::check() {
    if (interrupted()) throw Interrupted{};
}

bool InterruptGuard::interrupted() {
    return noted_signal != 0;
}

}  // namespace kalvenor::cli
