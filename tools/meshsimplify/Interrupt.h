#pragma once
// Ctrl-C handling. The first SIGINT (or SIGTERM) only sets a flag, which running
// simplifications read through their progress object and stop at; the partial results are
// then written. A second one ends the process at once (exit code 130) without writing.

#include <atomic>

// Installs the handler for SIGINT and SIGTERM. Call once, before any work starts.
void InstallInterruptHandler();

// The flag the handler sets; lock-free, so the handler may set it.
const std::atomic<bool>& InterruptRequested();

constexpr int kInterruptedExitCode = 130;
