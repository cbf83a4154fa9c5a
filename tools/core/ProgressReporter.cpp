/*
 * Times each phase as the simplifier calls its hooks, checks the cancel flag on every step, and
 * redraws the bar no more than every 100 ms.
 */
#include "ProgressReporter.h"

ProgressReporter::ProgressReporter(const std::atomic<bool>* cancel, ProgressBar* bar)
    : cancel_(cancel), bar_(bar)
{
}

double ProgressReporter::Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void ProgressReporter::BeforeUpdate()
{
    phaseStart_ = Clock::now();
}

void ProgressReporter::AfterTriangulate()
{
}

void ProgressReporter::BeforeSimplify(int triangleCount, int target)
{
    const auto now = Clock::now();
    // The same instant ends the prepare phase and starts both the contraction timer and the redraw
    // pause.
    prepare_ = Seconds(phaseStart_, now);
    phaseStart_ = now;
    lastDraw_ = now;
    startTriangles_ = triangleCount;
    target_ = target;
    if (bar_)
        bar_->Draw(triangleCount, triangleCount, target, 0.0);
}

bool ProgressReporter::Step(int triangleCount)
{
    if (steps_ == 0 && firstStep_) {
        firstStep_();
        // Clearing the hook keeps it from running again when a cancelled first Step leaves steps_
        // at 0.
        firstStep_ = nullptr;
    }
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        if (steps_ == 0 && beforeFirstStep_)
            beforeFirstStep_();
        cancelled_ = true;
        return false;
    }
    ++steps_;
    if (bar_ && (steps_ & 255) == 0) {
        const auto now = Clock::now();
        if (now - lastDraw_ >= std::chrono::milliseconds(100)) {
            lastDraw_ = now;
            bar_->Draw(triangleCount, startTriangles_, target_, Seconds(phaseStart_, now));
        }
    }
    return true;
}

void ProgressReporter::AfterSimplify()
{
    // phaseStart_ was reset in BeforeSimplify, so this spans the contraction loop alone; the bar
    // is erased so later output starts on a clean line.
    contract_ = Seconds(phaseStart_, Clock::now());
    if (bar_)
        bar_->Clear();
}

void ProgressReporter::BeforeBuild()
{
    phaseStart_ = Clock::now();
}

void ProgressReporter::AfterBuild()
{
    build_ = Seconds(phaseStart_, Clock::now());
}
