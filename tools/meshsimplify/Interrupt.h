#pragma once
// Signals. SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one thread of
// their own, so that they are handled in ordinary code and never wait for the library, however
// long its current call:
// - the first SIGINT sets a flag, which running simplifications read through their progress
//   object and stop at; their partial results are then written (a run still in its set-up has
//   none and writes nothing; see SetFirstInterruptAction);
// - a second SIGINT, a SIGTERM or a SIGHUP removes every staging folder of StagedOutput and ends
//   the process at once without writing more (exit code 130, 143, 129), saying which files were
//   written whole before and stay.
// A signal the parent process set to be ignored (nohup, a background job) stays ignored.

#include <atomic>
#include <functional>

// Blocks the three signals and starts the signal thread. Call once, before any other thread is
// started, so that every thread inherits the blocked set.
void InstallInterruptHandler();

// The flag the first SIGINT sets.
const std::atomic<bool>& InterruptRequested();

// While an action is set, the first SIGINT also runs it, on the signal thread; it must end the
// process. For a run that has nothing to write yet and should not wait for the reader or the
// library to return. Setting or clearing waits for a running action, so never returns then.
void SetFirstInterruptAction(std::function<void()> action);

constexpr int kInterruptedExitCode = 130;
constexpr int kTerminatedExitCode = 143;  // 128 + SIGTERM
constexpr int kHangUpExitCode = 129;      // 128 + SIGHUP
