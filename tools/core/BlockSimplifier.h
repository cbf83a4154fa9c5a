#pragma once
// Big meshes on every core: the mesh is cut into blocks (BlockPartition), each block simplified
// by its own entry point call with its cut frozen (QSLIM_TYPE 4 never moves an open border
// vertex) to a little above its share of the target, on several threads; the results are joined
// by the input vertices the blocks share (BlockMesh); a second call on the joined mesh with the
// user's border mode then reaches the target and evens out the seams.
//
// Memory: the input is read, not copied; a block's mesh, host surface and simplifier exist only
// while its call runs; the joined mesh is about the size of the first pass's output.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "BlockMesh.h"
#include "BlockProgress.h"
#include "EntryPointCall.h"

// From this many input triangles up, blocks are used unless the caller says otherwise.
constexpr long long kBlocksFromTriangles = 1000000;
// Triangles per block when the caller leaves it open; small blocks keep the simplifier's working
// set in cache. With the margin below, chosen by measurement on a closed smooth torus of 1.2 M
// triangles at 10 %: blocks of 5,000 to 80,000 took 4.5 to 7.6 s, while the Hausdorff distance
// grew as blocks shrank (2.7 times one call's at 5,000 with a margin of 1.3); 10,000 with 1.6
// took as long as 20,000 with 1.3 and came as close to the input as one call (0.96 and 1.03
// times its Hausdorff and RMS distance, against 1.05 and 1.03).
constexpr long long kAutoBlockTriangles = 10000;
// A block's first-pass target is its share of the final count times this, so that the second
// pass has room to even out the seams (chosen with the block size, above).
constexpr double kFirstPassMargin = 1.6;

// The blocks setting: kBlocksAuto, kBlocksOff or triangles per block.
constexpr long long kBlocksAuto = -1;
constexpr long long kBlocksOff = 0;

// Triangles per block for a setting and an input, or 0 for one call without blocks.
long long BlockTrianglesFor(long long blocksSetting, long long inputTriangles);

// The final target as a triangle count: what the entry point would compute itself.
int FinalTarget(const EntryPointCall& call, long long inputTriangles);

// A block's first-pass target: ceil(its triangles * final / input * margin), at most its
// triangles.
int FirstPassTarget(long long blockTriangles, long long inputTriangles, int finalTarget,
                    double margin);

using EntryPointFunction = std::function<CallOutcome(const PolygonMesh&, const EntryPointCall&,
                                                     SimplifierProgress*, ResultVertexOrder)>;

struct BlockOutcome {
    BlockMesh result;        // its first result.shared.size() vertices are the shared ones
    int status = 1;          // the call's status word (1 when no call was needed)
    bool keptWhole = false;  // the call lost or moved a shared vertex: the block as it was
};

// One block through the entry point with QSLIM_TYPE 4 (the other settings of call stay). A
// target at or above the block's triangles makes no call. A result that lost or moved a
// shared vertex (a vertex whose fan closes inside the block is not on its border, so the call
// may move it) is replaced by the block itself. Throws std::runtime_error for status 0, and
// what the call throws.
BlockOutcome SimplifyBlock(BlockMesh block, int target, const EntryPointCall& call,
                           SimplifierProgress* progress,
                           const EntryPointFunction& entryPoint = CallEntryPoint);

// A block's call failed: names the block and why.
class BlockFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BlockRunSettings {
    long long blockTriangles = kAutoBlockTriangles;
    int workers = 1;
    double margin = kFirstPassMargin;
    EntryPointCall call;  // the user's settings; the first pass uses QSLIM_TYPE 4 and its targets
    int finalTarget = 0;  // FinalTarget of call
    BlockProgress* progress = nullptr;  // required
    EntryPointFunction entryPoint = CallEntryPoint;
};

struct FirstPassResult {
    PolygonMesh stitched;
    int status = 1;  // 2 when any block's call reported defects
    std::size_t blocks = 0;
    int workers = 0;
    std::size_t keptWhole = 0;  // blocks whose result lost a shared vertex
    double partitionSeconds = 0.0;
    double passSeconds = 0.0;
    double stitchSeconds = 0.0;
};

// Partition, first pass and stitch. On a cancel (settings.progress's flag), running blocks stop
// where they are and blocks not begun are kept as they are. Throws BlockFailure when a block's
// call fails (the other blocks are stopped first), std::bad_alloc when joining runs out of
// memory.
FirstPassResult SimplifyInBlocks(const PolygonMesh& input, const BlockRunSettings& settings);

// The second pass: the stitched mesh once through the entry point with the user's settings and
// settings.finalTarget. Its status is 2 when the first pass's was and the call did not fail.
CallOutcome SimplifyStitched(const PolygonMesh& stitched, const BlockRunSettings& settings,
                             int firstStatus, SimplifierProgress* progress);
