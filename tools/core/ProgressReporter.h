#pragma once
// The program's SimplifierProgress: times each phase of a run, lets an interrupt cancel it,
// and drives a ProgressBar when one is given.
//
// Step is called once per contraction, so it stays cheap: one relaxed atomic load, and a clock
// read every 256 steps to redraw the bar at most ten times a second.

#include <atomic>
#include <chrono>
#include <functional>

#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "ProgressBar.h"

class ProgressReporter : public SimplifierProgress {
public:
    // cancel: when it reads true, Step returns false (not owned; may be null). bar: drawn
    // during the contraction phase (not owned; null for none).
    ProgressReporter(const std::atomic<bool>* cancel, ProgressBar* bar);

    void BeforeUpdate() override;
    void AfterTriangulate() override;
    void BeforeSimplify(int triangleCount, int target) override;
    bool Step(int triangleCount) override;
    void AfterSimplify() override;
    void BeforeBuild() override;
    void AfterBuild() override;

    // Called once, at the first Step, before the interrupt flag is read.
    void OnFirstStep(std::function<void()> hook) { firstStep_ = std::move(hook); }
    // Called from Step, instead of stopping, when the interrupt is found before the first
    // contraction; it may end the process. Unset: Step just stops.
    void OnInterruptBeforeFirstStep(std::function<void()> hook)
    {
        beforeFirstStep_ = std::move(hook);
    }

    // True when Step returned false: the result is partial.
    bool Cancelled() const { return cancelled_; }
    // -1 until BeforeSimplify was called.
    int StartTriangles() const { return startTriangles_; }
    int Target() const { return target_; }
    long long Steps() const { return steps_; }
    // Seconds from BeforeUpdate to BeforeSimplify (update, triangulate, convert), of the
    // contraction loop, and of building the result surface; 0 for a phase not reached.
    double PrepareSeconds() const { return prepare_; }
    double ContractSeconds() const { return contract_; }
    double BuildSeconds() const { return build_; }

private:
    using Clock = std::chrono::steady_clock;
    static double Seconds(Clock::time_point from, Clock::time_point to);

    const std::atomic<bool>* cancel_;
    ProgressBar* bar_;
    std::function<void()> firstStep_;
    std::function<void()> beforeFirstStep_;
    bool cancelled_ = false;
    int startTriangles_ = -1;
    int target_ = -1;
    long long steps_ = 0;
    Clock::time_point phaseStart_;
    Clock::time_point lastDraw_;
    double prepare_ = 0.0;
    double contract_ = 0.0;
    double build_ = 0.0;
};
