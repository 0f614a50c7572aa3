#include <csignal>
#include <iterator>

#include "cli/interrupt_guard.hpp"

namespace kalvenor::cli {

const std::string_view kStopHelp =
    "a correction stopped by Ctrl-C, SIGTERM or SIGHUP ends the program by that signal (a "
    "shell shows 130, 143 or 129).";
const std::string_view kCorrectStopHelp =
    "after Ctrl-C, SIGTERM or SIGHUP (unless started ignored) or when standard output is "
    "closed, the files not begun are named and the program ends by that signal.";

namespace {

// The signals the guard notes, and the one it turns into a failed write.
constexpr int kNoted[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kFileSizeLimit = SIGXFSZ;

// The one process-wide note a signal handler may leave: which signal came.
volatile std::sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int signal_number) {
    noted_signal = signal_number;
}

// How each signal was handled before the guard; only those the guard changed are
// put back.
struct Saved {
    int signal_number;
    struct sigaction action;
    bool changed;
};
Saved saved[std::size(kNoted) + 1];

bool ignored(int signal_number, struct sigaction& before) {
    sigaction(signal_number, nullptr, &before);
    return (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction note {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;  // reads and writes carry on; the pass stops itself
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < std::size(kNoted); ++i) {
        Saved& s = saved[i];
        s.signal_number = kNoted[i];
        // A signal ignored by whoever started the program (nohup, a script's
        // background job) is not one the user can send it: it stays ignored.
        s.changed = !ignored(s.signal_number, s.action);
        if (!s.changed) continue;
        sigaction(s.signal_number, &note, nullptr);
        sigaddset(&set, s.signal_number);
    }
    // Past a file-size limit a write then fails with EFBIG, and that file with it.
    Saved& limit = saved[std::size(kNoted)];
    limit.signal_number = kFileSizeLimit;
    limit.changed = !ignored(kFileSizeLimit, limit.action);
    if (limit.changed) std::signal(kFileSizeLimit, SIG_IGN);
    // A signal the program was started with blocked and pending is noted now too.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

InterruptGuard::~InterruptGuard() {
    for (const Saved& s : saved) {
        if (s.changed) sigaction(s.signal_number, &s.action, nullptr);
    }
    if (noted_signal != 0) std::raise(noted_signal);
}

void InterruptGuard::check() {
    if (interrupted()) throw Interrupted{};
}

bool InterruptGuard::interrupted() {
    return noted_signal != 0;
}

}  // namespace kalvenor::cli
