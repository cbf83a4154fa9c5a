#pragma once
// The simplifier interface through which the adapter reaches a family.

#include <cstdint>

namespace MO {

class List;
class MeshAbstract;

class MeshSimplifierAbstract {
public:
    // Per-step hook through which a running simplifier asks its owner whether to go on.
    class CommandsBase {
    public:
        CommandsBase() = default;
        virtual ~CommandsBase() = default;
        CommandsBase(const CommandsBase&) = delete;
        CommandsBase& operator=(const CommandsBase&) = delete;

        // Called once per iteration of the main loop, before the next pair is taken.
        // True continues; false ends the run with the result reached so far.
        virtual bool OnStep();
    };

    // Takes ownership of commands (may be null).
    explicit MeshSimplifierAbstract(CommandsBase* commands);
    // Deletes the hook.
    virtual ~MeshSimplifierAbstract();
    MeshSimplifierAbstract(const MeshSimplifierAbstract&) = delete;
    MeshSimplifierAbstract& operator=(const MeshSimplifierAbstract&) = delete;

    // Simplifies mesh in place, forming the first vertex pairs from edges (a List of
    // EdgeAbstract). threshold is accepted and unused. Stops once the mesh has no more than
    // target triangles. mode is a bit set whose meaning belongs to the family (1, 2 or 4).
    // Returns 0 when it does not simplify (mesh of another family, or the family's entry tests
    // fail), 1 when it simplified, 2 when it simplified but locked the vertices of input defects.
    // Cancellation through the hook returns 1 or 2, never 0.
    virtual std::int32_t Simplify(MeshAbstract* mesh, List* edges, double threshold,
                                  std::int32_t target, std::int32_t mode) = 0;
    virtual CommandsBase* Commands();
    // Deletes the current hook unless it is the new one, then stores the new one.
    virtual void AssignCommands(CommandsBase* newCommands);

protected:
    CommandsBase* commands = nullptr;
};

}  // namespace MO
