/*
 * Runs the two-pass block simplification. SimplifyInBlocks partitions the input, simplifies the
 * blocks on several threads toward a proportional share of the final target, and stitches the
 * results; SimplifyStitched then takes the stitched mesh to the final target. FirstPass hands out
 * blocks through an atomic counter, writes each block's result into its own slot, and throws the
 * lowest-numbered block's failure once every worker has finished. A block whose result does not
 * keep its shared vertices is kept unsimplified, so stitching still joins identical vertices.
 */
#include "BlockSimplifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The result's first vertices are the block's shared vertices, bit for bit where they were.
bool KeepsSharedVertices(const BlockMesh& block, const PolygonMesh& result)
{
    if (result.positions.size() < block.shared.size())
        return false;
    // Compares bytes, so a position that changed only in representation, such as 0.0 becoming
    // -0.0, counts as moved.
    return std::memcmp(result.positions.data(), block.mesh.positions.data(),
                       block.shared.size() * sizeof(result.positions[0])) == 0;
}

// The first pass on its workers: results and statuses by block, the first failure by block.
class FirstPass {
public:
    FirstPass(const PolygonMesh& input, const BlockPartition& partition,
              const BlockRunSettings& settings)
        : input_(input),
          partition_(partition),
          settings_(settings),
          results_(partition.BlockCount()),
          statuses_(partition.BlockCount(), 1),
          keptWhole_(partition.BlockCount(), 0),
          inputTriangles_(input.TriangleCount())
    {
    }

    void Run(int workers)
    {
        std::vector<std::thread> threads;
        // The calling thread is one of the workers, so only workers - 1 threads are started.
        for (int w = 1; w < workers; ++w)
            threads.emplace_back([this] { Work(); });
        Work();
        for (std::thread& t : threads)
            t.join();
        if (failedBlock_ < results_.size())
            throw BlockFailure(failure_);
    }

    std::vector<BlockMesh>& Results() { return results_; }
    int Status() const
    {
        // Any block with status 2 makes the pass's status 2; blocks left unsimplified keep the
        // initial 1.
        return std::find(statuses_.begin(), statuses_.end(), 2) != statuses_.end() ? 2 : 1;
    }
    std::size_t KeptWhole() const
    {
        return static_cast<std::size_t>(std::count(keptWhole_.begin(), keptWhole_.end(), 1));
    }

private:
    void Work()
    {
        std::vector<int> scratch;
        try {
            scratch.assign(input_.positions.size(), -1);
        } catch (const std::bad_alloc&) {
            Fail(0, "out of memory");
            return;
        }
        for (;;) {
            // Each fetch_add hands one block to exactly one worker; a worker returns once the
            // counter passes the last block.
            const std::size_t block = next_.fetch_add(1);
            if (block >= results_.size())
                return;
            // Failures are caught per block so the worker goes on; after Fail's Abort, later
            // blocks see Stopping and are kept as extracted.
            try {
                RunBlock(block, scratch);
            } catch (const std::bad_alloc&) {
                Fail(block, "out of memory");
            } catch (const std::exception& e) {
                Fail(block, e.what());
            }
        }
    }

    void RunBlock(std::size_t block, std::vector<int>& scratch)
    {
        BlockMesh mesh = ExtractBlock(input_, partition_, block, scratch);
        if (settings_.progress->Stopping()) {  // cancelled or failed: keep it as it is
            settings_.progress->NoteStop();
            // Its status and keptWhole stay at their initial 1 and 0.
            results_[block] = std::move(mesh);
            return;
        }
        const int target =
            FirstPassTarget(partition_.BlockTriangles(input_, block), inputTriangles_,
                            settings_.finalTarget, settings_.margin);
        BlockProgress::Lane lane(*settings_.progress);
        BlockOutcome outcome =
            SimplifyBlock(std::move(mesh), target, settings_.call, &lane, settings_.entryPoint);
        results_[block] = std::move(outcome.result);
        statuses_[block] = outcome.status;
        keptWhole_[block] = outcome.keptWhole ? 1 : 0;
    }

    void Fail(std::size_t block, const std::string& why)
    {
        // Aborts before taking the lock so the other lanes stop at once; under the lock only the
        // lowest block index keeps its message, numbered from 1 as in "block 3 of 8".
        settings_.progress->Abort();
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (block >= failedBlock_)
            return;
        failedBlock_ = block;
        failure_ = "block " + std::to_string(block + 1) + " of " + std::to_string(results_.size()) +
                   " (" + std::to_string(partition_.BlockTriangles(input_, block)) +
                   " triangles): " + why;
    }

    const PolygonMesh& input_;
    const BlockPartition& partition_;
    const BlockRunSettings& settings_;
    std::vector<BlockMesh> results_;
    std::vector<int> statuses_;
    std::vector<char> keptWhole_;
    long long inputTriangles_;
    std::atomic<std::size_t> next_{0};
    std::mutex failureMutex_;
    std::size_t failedBlock_ = static_cast<std::size_t>(-1);
    std::string failure_;
};

}  // namespace

long long BlockTrianglesFor(long long blocksSetting, long long inputTriangles)
{
    // Off gives 0; auto gives kAutoBlockTriangles only for inputs of at least kBlocksFromTriangles
    // triangles; any other setting is returned as given.
    if (blocksSetting == kBlocksOff)
        return 0;
    if (blocksSetting == kBlocksAuto)
        return inputTriangles >= kBlocksFromTriangles ? kAutoBlockTriangles : 0;
    return blocksSetting;
}

int FinalTarget(const EntryPointCall& call, long long inputTriangles)
{
    if (call.target.percentMode != 1)
        return call.target.targetTriangles;
    // As the entry point computes it: n * 0.01 first, then times the percentage, truncated.
    return static_cast<int>(static_cast<double>(inputTriangles) * 0.01 * call.percent);
}

int FirstPassTarget(long long blockTriangles, long long inputTriangles, int finalTarget,
                    double margin)
{
    // With no input triangles the target is the block's own count.
    if (inputTriangles <= 0)
        return static_cast<int>(blockTriangles);
    // The block's share of the final target, scaled by margin, rounded up and capped at the
    // block's count: 100000 of 1000000 triangles with target 50000 and margin 1.5 gives 7500.
    const double share = static_cast<double>(blockTriangles) * static_cast<double>(finalTarget) /
                         static_cast<double>(inputTriangles) * margin;
    return static_cast<int>(std::min(static_cast<double>(blockTriangles), std::ceil(share)));
}

BlockOutcome SimplifyBlock(BlockMesh block, int target, const EntryPointCall& call,
                           SimplifierProgress* progress, const EntryPointFunction& entryPoint)
{
    BlockOutcome outcome;
    // A target at or above the block's count returns the block untouched without calling the entry
    // point.
    if (target >= block.mesh.TriangleCount()) {
        outcome.result = std::move(block);
        return outcome;
    }
    EntryPointCall blockCall = call;
    // Every block is run with qslimType 4 and an absolute target (percentMode 0), whatever the
    // caller's settings.
    blockCall.qslimType = 4;
    blockCall.target.targetTriangles = target;
    blockCall.target.percentMode = 0;
    CallOutcome simplified =
        entryPoint(block.mesh, blockCall, progress, ResultVertexOrder::Surface);
    // The throw reaches the worker's catch, which fails the whole pass with this block's message.
    if (simplified.status == 0)
        throw std::runtime_error("the simplifier refused it (status 0)");
    outcome.status = simplified.status;
    if (!simplified.built)  // every triangle was flat and removed: nothing left of it
        return outcome;
    // The result does not start with the block's shared vertices, bit for bit: the input block is
    // kept whole so stitching stays exact.
    if (!KeepsSharedVertices(block, simplified.out)) {
        outcome.result = std::move(block);
        outcome.keptWhole = true;
        return outcome;
    }
    outcome.result.mesh = std::move(simplified.out);
    outcome.result.shared = std::move(block.shared);
    return outcome;
}

FirstPassResult SimplifyInBlocks(const PolygonMesh& input, const BlockRunSettings& settings)
{
    FirstPassResult result;
    auto start = Clock::now();
    const BlockPartition partition = PartitionFaces(input, settings.blockTriangles);
    result.partitionSeconds = SecondsSince(start);
    result.blocks = partition.BlockCount();
    // Workers are clamped to between 1 and the block count; with no blocks this gives 1.
    result.workers = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(static_cast<std::size_t>(std::max(1, settings.workers)),
                                 result.blocks)));

    start = Clock::now();
    FirstPass pass(input, partition, settings);
    pass.Run(result.workers);
    result.passSeconds = SecondsSince(start);
    result.status = pass.Status();
    result.keptWhole = pass.KeptWhole();

    start = Clock::now();
    result.stitched = StitchBlocks(pass.Results(), input.positions.size());
    result.stitchSeconds = SecondsSince(start);
    return result;
}

CallOutcome SimplifyStitched(const PolygonMesh& stitched, const BlockRunSettings& settings,
                             int firstStatus, SimplifierProgress* progress)
{
    EntryPointCall call = settings.call;
    // The second pass always uses the absolute final target, even when the caller asked for a
    // percentage.
    call.target = EntryPointTarget{settings.finalTarget, 0};
    CallOutcome outcome = CallEntryPoint(stitched, call, progress, ResultVertexOrder::FirstUse);
    // A first-pass status of 2 carries over to a successful second pass; a status of 0 is returned
    // as it is.
    if (outcome.status != 0 && firstStatus == 2)
        outcome.status = 2;
    return outcome;
}
