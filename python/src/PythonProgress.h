#pragma once
// The Python module's progress bridge: the program's ProgressReporter (phase times, cancelling)
// plus, at most ten times a second during the contraction loop, a short visit to Python with
// the GIL taken back: pending signals are handled (Ctrl-C raises KeyboardInterrupt there) when
// the run is on the interpreter's main thread, and the user's callback is called. An exception
// from either (or from the truth test of the callback's answer), or an answer that is false by
// Python's truth test (None excepted: it goes on), stops the run; the library then returns
// normally and the kept exception is raised by RaisePending.

#include <atomic>
#include <chrono>
#include <optional>

#include <pybind11/pybind11.h>

#include "ProgressReporter.h"

class PythonProgress : public ProgressReporter {
public:
    // callback: None or a callable taking (current triangles, target triangles). checkSignals:
    // the run is on the main thread, where Python handles signals. Construct and destroy with the
    // GIL held; the library's calls may come without it.
    PythonProgress(pybind11::object callback, bool checkSignals);

    void AfterTriangulate() override;
    void BeforeSimplify(int triangleCount, int target) override;
    bool Step(int triangleCount) override;

    // The callback returned a false answer (and nothing was raised).
    bool StoppedByCallback() const { return stoppedByCallback_; }
    int Calls() const { return calls_; }
    // With the GIL held: raises the exception kept from a visit, if any.
    void RaisePending();

private:
    using Clock = std::chrono::steady_clock;
    // Takes the GIL, handles signals and calls the callback (unless triangleCount is negative);
    // sets stop_ when the run must end.
    void Visit(int triangleCount);

    pybind11::object callback_;
    bool checkSignals_;
    std::atomic<bool> stop_{false};
    bool stoppedByCallback_ = false;
    int calls_ = 0;
    std::optional<pybind11::error_already_set> pending_;
    long long steps_ = 0;
    Clock::time_point lastVisit_;
};
