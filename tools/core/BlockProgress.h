#pragma once
// Progress of a simplification in blocks: many entry point calls (the blocks of the first pass,
// on several threads, then the second pass), one progress bar and one stop.
//
// Each call gets a Lane. A lane's Step stays cheap: it reads two flags and publishes the
// triangles it removed every 256 steps, when the bar may be redrawn (at most ten times a
// second, by whichever lane gets there).

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "ProgressBar.h"

class BlockProgress {
public:
    // cancel: when it reads true, every lane stops (not owned; may be null). bar: not owned;
    // null for none.
    BlockProgress(const std::atomic<bool>* cancel, ProgressBar* bar);

    // The whole job's start and target, for the bar.
    void Start(long long triangles, int target);
    // Called once, on the thread of the first lane to step, before that lane reads the flags.
    void OnFirstStep(std::function<void()> hook) { firstStep_ = std::move(hook); }
    // Makes every lane stop at its next step (a block failed).
    void Abort() { abort_.store(true); }
    // The cancel flag or Abort: lanes stop, and calls not yet begun should not begin.
    bool Stopping() const;
    // For a call not begun because of Stopping: records a cancel as a lane's stop would.
    void NoteStop();
    // A lane stopped (or a call was not begun) because of the cancel flag.
    bool Interrupted() const { return interrupted_.load(); }
    // Contractions made by all lanes so far.
    long long Steps() const { return steps_.load(); }
    // Sets the bar's current count (the second pass starts from the stitched mesh's count).
    void SetCurrent(long long triangles) { current_.store(triangles); }
    // Erases the bar.
    void Finish();

    class Lane : public SimplifierProgress {
    public:
        explicit Lane(BlockProgress& owner) : owner_(owner) {}
        ~Lane() override;
        Lane(const Lane&) = delete;
        Lane& operator=(const Lane&) = delete;

        void BeforeUpdate() override;
        void AfterTriangulate() override {}
        void BeforeSimplify(int triangleCount, int target) override;
        bool Step(int triangleCount) override;
        void AfterSimplify() override;
        void BeforeBuild() override;
        void AfterBuild() override;

        // As ProgressReporter's: update to first step, the loop, the result surface.
        double PrepareSeconds() const { return prepare_; }
        double ContractSeconds() const { return contract_; }
        double BuildSeconds() const { return build_; }

    private:
        void Publish(int triangleCount);

        BlockProgress& owner_;
        int published_ = 0;  // the count last added to the owner's
        long long steps_ = 0;
        long long stepsPublished_ = 0;
        std::chrono::steady_clock::time_point phaseStart_;
        double prepare_ = 0.0;
        double contract_ = 0.0;
        double build_ = 0.0;
    };

private:
    using Clock = std::chrono::steady_clock;
    void FirstStep();
    void MaybeDraw();

    const std::atomic<bool>* cancel_;
    ProgressBar* bar_;
    std::function<void()> firstStep_;
    std::once_flag firstStepOnce_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> interrupted_{false};
    std::atomic<long long> steps_{0};
    std::atomic<long long> current_{0};
    long long start_ = 0;
    int target_ = 0;
    Clock::time_point started_;
    std::atomic<long long> lastDrawNs_{0};
    std::mutex drawMutex_;
};
