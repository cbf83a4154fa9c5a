/*
 * Runs the mesh checks at each simplifier step until one fails, keeping that step and its
 * problems, while every step, before and after, still adds to the step count and the triangle
 * count log.
 */
#include "CheckingCommands.h"

#include <utility>

#include "MeshInvariants.h"

namespace mstest {

CheckingCommands::CheckingCommands(MO::MeshAbstract& mesh, StepCheckLog& log, bool checkBorders)
    : mesh_(mesh), log_(log), checkBorders_(checkBorders)
{
}

bool CheckingCommands::OnStep()
{
    ++log_.steps;
    log_.triangleCounts.push_back(mesh_.GetTriList()->count);
    if (log_.firstFailedStep != 0)
        return true;
    std::vector<std::string> problems = CheckMeshInvariants(mesh_);
    // Border links are only meaningful on a structurally sound mesh.
    if (problems.empty() && checkBorders_)
        problems = CheckBordersLinked(mesh_);
    if (!problems.empty()) {
        log_.firstFailedStep = log_.steps;
        log_.firstProblems = std::move(problems);
    }
    return true;
}

}  // namespace mstest
