#pragma once
// Ctrl-C, SIGTERM and SIGHUP during `correct`: the pass must not be cut off midway,
// or its hidden temporary file would stay behind. While a guard lives, these
// signals only note that they came; the pass stops at its next progress report by
// throwing Interrupted, which unwinds it and removes the temporary file. When the
// guard ends, a noted signal is raised again with its default action, so the
// program ends as the signal asked.

namespace kalvenor::cli {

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
