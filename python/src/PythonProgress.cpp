#include "PythonProgress.h"

namespace py = pybind11;

// The base class reads stop_ through its cancel pointer: Step then returns false and Cancelled()
// says that the result is partial.
PythonProgress::PythonProgress(py::object callback, bool checkSignals)
    : ProgressReporter(&stop_, nullptr), callback_(std::move(callback)), checkSignals_(checkSignals)
{
}

void PythonProgress::AfterTriangulate()
{
    ProgressReporter::AfterTriangulate();
    // Between the two long steps of preparing a large mesh: a Ctrl-C during the first is found
    // here, and the contraction then stops at its first step.
    if (checkSignals_)
        Visit(-1);
}

void PythonProgress::BeforeSimplify(int triangleCount, int target)
{
    ProgressReporter::BeforeSimplify(triangleCount, target);
    lastVisit_ = Clock::now();
    Visit(triangleCount);
}

bool PythonProgress::Step(int triangleCount)
{
    // Step comes once per contraction: read the clock only every 256 of them. The visit comes
    // first so that the base class sees a stop it asks for at once and records the cancel.
    if ((++steps_ & 255) == 0 && (checkSignals_ || !callback_.is_none())) {
        const auto now = Clock::now();
        if (now - lastVisit_ >= std::chrono::milliseconds(100)) {
            lastVisit_ = now;
            Visit(triangleCount);
        }
    }
    return ProgressReporter::Step(triangleCount);
}

void PythonProgress::Visit(int triangleCount)
{
    if (stop_.load() || (callback_.is_none() && !checkSignals_))
        return;
    py::gil_scoped_acquire gil;
    try {
        if (checkSignals_ && PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        if (!callback_.is_none() && triangleCount >= 0) {
            ++calls_;
            // None goes on; any other answer stops when false by Python's truth test (False,
            // 0, numpy.False_), whose own exception stops the run like the callback's.
            py::object answer = callback_(triangleCount, Target());
            if (!answer.is_none()) {
                const int truth = PyObject_IsTrue(answer.ptr());
                if (truth < 0)
                    throw py::error_already_set();
                if (truth == 0) {
                    stoppedByCallback_ = true;
                    stop_.store(true);
                }
            }
        }
    } catch (py::error_already_set& error) {
        pending_.emplace(std::move(error));
        stop_.store(true);
    }
}

void PythonProgress::RaisePending()
{
    if (!pending_)
        return;
    py::error_already_set error = std::move(*pending_);
    pending_.reset();
    throw error;
}
