#pragma once
// Signals during `correct`. Ctrl-C, SIGTERM and SIGHUP: the pass must not be cut off
// midway, or its hidden temporary file would stay behind. While a guard lives, these
// signals only note that they came; the pass stops at its next progress report by
// throwing Interrupted, which unwinds it and removes the temporary file. SIGPIPE (the
// reader of standard output went away) is noted alike, and a file-size limit
// (SIGXFSZ) fails the write that passes it instead of ending the program. A signal
// the program was started with ignored stays ignored. When the guard ends, every
// signal is handled as before and a noted signal is raised again, so the program
// ends as the signal asked.
// On Windows the console's Ctrl-C and Ctrl-Break (and its window closing) are noted
// alike, by a console control handler; the program then ends with the status a
// Ctrl-C gives.

#include <string_view>

namespace kalvenor::cli {

// What stops a correction on this platform and how the program then ends, as the
// help says it: in the program's footer, and in the correct command's.
extern const std::string_view kStopHelp;
extern const std::string_view kCorrectStopHelp;

struct Interrupted {};

class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Throws Interrupted once a signal came.
    static void check();
    static bool interrupted();
};

}  // namespace kalvenor::cli
