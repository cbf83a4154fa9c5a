#pragma once
// A per-step hook that checks the mesh while a simplifier runs. A simplifier calls OnStep once
// per iteration of its main loop, before it takes the next pair, so the check at step n sees the
// mesh after set-up and n - 1 contraction steps: over a run, every contraction but the last is
// checked. Check the mesh once more after Simplify returns to cover the last one.

#include <string>
#include <vector>

#include "framework/MeshAbstract.h"
#include "framework/MeshSimplifierAbstract.h"

namespace mstest {

// What a CheckingCommands saw. Owned by the test, so that it outlives the hook, which the
// simplifier deletes.
struct StepCheckLog {
    int steps = 0;                           // OnStep calls so far
    std::vector<int> triangleCounts;         // the mesh's triangle count at each call
    int firstFailedStep = 0;                 // 1-based step of the first failed check; 0: none
    std::vector<std::string> firstProblems;  // what that check found
};

class CheckingCommands : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    // mesh and log are not owned and must outlive the hook. checkBorders adds CheckBordersLinked
    // to CheckMeshInvariants; leave it off for inputs whose sides carry more than two triangles
    // (only two of them can be linked).
    CheckingCommands(MO::MeshAbstract& mesh, StepCheckLog& log, bool checkBorders);

    // Runs the checks, records the first problems with their step, and always returns true.
    bool OnStep() override;

private:
    MO::MeshAbstract& mesh_;
    StepCheckLog& log_;
    bool checkBorders_;
};

}  // namespace mstest
