// Object collection: positions, null entries, out-of-range access, no ownership.

#include <gtest/gtest.h>

#include "ovHeap/GArrayCollection.h"

namespace {

// Counted adds one to the shared counter when it is destroyed, so a test can tell whether the
// collection deleted an entry it held.
class Counted : public GObj {
public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(GArrayCollectionTest, NullEntriesKeepTheirPositions)
{
    int destroyed = 0;
    Counted a(&destroyed), b(&destroyed), c(&destroyed);
    GArrayCollection list;
    // Add returns the new entry's position, counting from 0 in insertion order, and a null entry
    // still takes a position (2 here).
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Add(nullptr), 2);
    EXPECT_EQ(list.Add(&c), 3);
    // Overwriting slot 1 with null shifts nothing: the count stays 4 while the non-null count
    // drops to 2 (a and c).
    EXPECT_TRUE(list.SetAt(1, nullptr));

    // The count is read through the virtual operation, as callers do.
    const GArrayCollection& view = list;
    EXPECT_EQ(view.GetCount(), 4);
    EXPECT_EQ(view.GetNonNullCount(), 2);
    EXPECT_EQ(view.get(0), &a);
    EXPECT_EQ(view.get(1), nullptr);
    EXPECT_EQ(view.get(2), nullptr);
    EXPECT_EQ(view.get(3), &c);
    EXPECT_EQ(view.Find(&c), 3);
    EXPECT_EQ(view.Find(&b), -1);
    // Null sits at positions 1 and 2, and Find returns 1, so the search finds the lowest matching
    // position.
    EXPECT_EQ(view.Find(nullptr), 1);
}

TEST(GArrayCollectionTest, PositionsOutsideTheCollectionGiveNullAndChangeNothing)
{
    int destroyed = 0;
    Counted a(&destroyed);
    GArrayCollection list;
    EXPECT_EQ(list.get(0), nullptr);
    list.Add(&a);
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.get(1), nullptr);
    // Position 1 equals the count, so SetAt fails there rather than appending.
    EXPECT_FALSE(list.SetAt(1, &a));
    EXPECT_FALSE(list.SetAt(-1, &a));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(GArrayCollectionTest, NeverDeletesItsEntries)
{
    int destroyed = 0;
    {
        Counted a(&destroyed);
        {
            GArrayCollection list;
            list.Add(&a);
            list.Clear();
            EXPECT_EQ(list.GetCount(), 0);
            list.Add(&a);
        }
        // Neither Clear nor the collection's destruction touched a; only the end of a's own scope
        // raises the counter to 1.
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

class CountingCollection : public GArrayCollection {
public:
    int GetCount() const override
    {
        ++calls;
        return GArrayCollection::GetCount();
    }
    // The counter is mutable because the override that bumps it is const.
    mutable int calls = 0;
};

TEST(GArrayCollectionTest, GetCountIsAVirtualOperation)
{
    CountingCollection derived;
    const GArrayCollection& base = derived;
    EXPECT_EQ(base.GetCount(), 0);
    // One call through a base reference that reaches the override shows that GetCount dispatches
    // virtually.
    EXPECT_EQ(derived.calls, 1);
}

}  // namespace
