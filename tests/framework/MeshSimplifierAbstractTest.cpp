/*
 * Tests how MeshSimplifierAbstract owns its commands hook. The constructor takes the hook, and
 * AssignCommands deletes the old one unless the same pointer is given again. Destroying the
 * simplifier deletes the current hook exactly once. NullSimplifier only supplies a Simplify that
 * returns 0 so the abstract class can be instantiated, and CountingCommands counts its own
 * destructions.
 */
#include <gtest/gtest.h>

#include "framework/MeshSimplifierAbstract.h"

namespace {

struct CountingCommands : MO::MeshSimplifierAbstract::CommandsBase {
    explicit CountingCommands(int* destroyedCount) : destroyed(destroyedCount) {}
    ~CountingCommands() override { ++*destroyed; }
    int* destroyed;
};

struct NullSimplifier : MO::MeshSimplifierAbstract {
    using MeshSimplifierAbstract::MeshSimplifierAbstract;
    std::int32_t Simplify(MO::MeshAbstract*, MO::List*, double, std::int32_t, std::int32_t) override
    {
        return 0;
    }
};

TEST(MeshSimplifierAbstractTest, BaseHookContinues)
{
    MO::MeshSimplifierAbstract::CommandsBase base;
    // The base hook's OnStep returns true, letting the run go on.
    EXPECT_TRUE(base.OnStep());
}

TEST(MeshSimplifierAbstractTest, OwnsAndReplacesItsHook)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* first = new CountingCommands(&firstDestroyed);
    auto* second = new CountingCommands(&secondDestroyed);
    {
        NullSimplifier simplifier(first);
        EXPECT_EQ(simplifier.Commands(), first);

        // Reassigning the pointer it already holds must not delete it, or the stored pointer would
        // dangle.
        simplifier.AssignCommands(first);
        EXPECT_EQ(firstDestroyed, 0) << "storing the same hook again keeps it alive";

        simplifier.AssignCommands(second);
        EXPECT_EQ(firstDestroyed, 1) << "another hook replaces and deletes the old one";
        EXPECT_EQ(simplifier.Commands(), second);

        simplifier.AssignCommands(nullptr);
        EXPECT_EQ(secondDestroyed, 1) << "null deletes the old hook and leaves none";
        EXPECT_EQ(simplifier.Commands(), nullptr);
    }
    // Leaving the block deletes neither hook again, since the simplifier held none by then.
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_EQ(secondDestroyed, 1);
}

TEST(MeshSimplifierAbstractTest, DestructionDeletesTheHookOnce)
{
    int destroyed = 0;
    {
        NullSimplifier simplifier(new CountingCommands(&destroyed));
    }
    EXPECT_EQ(destroyed, 1);
    {
        // A null hook is accepted, and destruction then has nothing to delete.
        NullSimplifier simplifier(nullptr);
        EXPECT_EQ(simplifier.Commands(), nullptr);
    }
}

}  // namespace
