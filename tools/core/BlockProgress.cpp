/*
 * Implements the shared progress state and each lane's hooks. Lanes subtract the triangles they
 * removed from the owner's current count and add their step counts in batches, and any lane may
 * redraw the bar. Start must set the job's count before lanes publish, since they report only
 * differences.
 */
#include "BlockProgress.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

BlockProgress::BlockProgress(const std::atomic<bool>* cancel, ProgressBar* bar)
    : cancel_(cancel), bar_(bar), started_(Clock::now())
{
}

void BlockProgress::Start(long long triangles, int target)
{
    start_ = triangles;
    target_ = target;
    current_.store(triangles);
    started_ = Clock::now();
    if (bar_)
        bar_->Draw(static_cast<int>(triangles), static_cast<int>(triangles), target, 0.0);
}

bool BlockProgress::Stopping() const
{
    return abort_.load(std::memory_order_relaxed) ||
           (cancel_ && cancel_->load(std::memory_order_relaxed));
}

void BlockProgress::NoteStop()
{
    // Only the cancel flag counts as an interruption; an Abort alone leaves Interrupted false.
    if (cancel_ && cancel_->load())
        interrupted_.store(true);
}

void BlockProgress::Finish()
{
    if (bar_)
        bar_->Clear();
}

void BlockProgress::FirstStep()
{
    // call_once runs the hook on one thread only; lanes that reach it at the same time wait until
    // it returns.
    std::call_once(firstStepOnce_, [this] {
        if (firstStep_)
            firstStep_();
    });
}

void BlockProgress::MaybeDraw()
{
    if (!bar_)
        return;
    const long long now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started_).count();
    long long last = lastDrawNs_.load(std::memory_order_relaxed);
    // Skips redrawing within 100 ms of the last draw; the compare-and-swap lets only one of the
    // lanes that read the same last time claim the draw.
    if (now - last < 100'000'000 || !lastDrawNs_.compare_exchange_strong(last, now))
        return;
    // With try_to_lock, a lane that finds another lane drawing skips the draw instead of waiting.
    std::unique_lock<std::mutex> lock(drawMutex_, std::try_to_lock);
    if (lock.owns_lock())
        bar_->Draw(static_cast<int>(current_.load()), static_cast<int>(start_), target_,
                   static_cast<double>(now) * 1e-9);
}

BlockProgress::Lane::~Lane()
{
    // A call that threw never reached AfterSimplify: its steps still count.
    owner_.steps_.fetch_add(steps_ - stepsPublished_);
}

void BlockProgress::Lane::BeforeUpdate()
{
    phaseStart_ = std::chrono::steady_clock::now();
}

void BlockProgress::Lane::BeforeSimplify(int triangleCount, int /*target*/)
{
    prepare_ = Seconds(phaseStart_);
    phaseStart_ = std::chrono::steady_clock::now();
    // Baseline for Publish, which reports only the change from this count.
    published_ = triangleCount;
}

bool BlockProgress::Lane::Step(int triangleCount)
{
    if (steps_ == 0)
        owner_.FirstStep();
    if (owner_.Stopping()) {
        owner_.NoteStop();
        return false;
    }
    ++steps_;
    // Publishes after every 256th step: steps 256, 512 and so on.
    if ((steps_ & 255) == 0) {
        Publish(triangleCount);
        owner_.MaybeDraw();
    }
    return true;
}

void BlockProgress::Lane::Publish(int triangleCount)
{
    // Subtracts only the change since the last publish: going from 1000 to 900 triangles lowers
    // the owner's count by 100.
    owner_.current_.fetch_sub(published_ - triangleCount, std::memory_order_relaxed);
    published_ = triangleCount;
    owner_.steps_.fetch_add(steps_ - stepsPublished_, std::memory_order_relaxed);
    stepsPublished_ = steps_;
}

void BlockProgress::Lane::AfterSimplify()
{
    contract_ = Seconds(phaseStart_);
}

void BlockProgress::Lane::BeforeBuild()
{
    phaseStart_ = std::chrono::steady_clock::now();
}

void BlockProgress::Lane::AfterBuild()
{
    build_ = Seconds(phaseStart_);
}
