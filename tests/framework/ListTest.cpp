/*
 * Tests the intrusive doubly linked MO::List and its removal hook. Nodes derive from List::Node
 * and log their id into a shared vector when destroyed, so each test can see which nodes a call
 * deleted and in what order. Ids reads the order by walking first through next. The hook tests
 * attach a ListCommandsBase whose data field holds a ListCommandsDataBase. They show that Remove
 * calls OnRemove after unlinking but before deleting, that Clear never calls it, and that
 * destroying the list destroys the hook, its data and the remaining nodes once each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/List.h"
#include "framework/ListCommands.h"

namespace {

// A node that records its own destruction.
struct TrackedNode : MO::List::Node {
    TrackedNode(int nodeId, std::vector<int>* deletedIds) : id(nodeId), deleted(deletedIds) {}
    // Pushing the id lets tests read which nodes were deleted and in which order.
    ~TrackedNode() override { deleted->push_back(id); }
    int id;
    std::vector<int>* deleted;
};

// Holds pointers to the test's logs and counter; the hook reaches it through its data field, and
// its destructor counts its own destruction.
struct RecordingData : MO::ListCommandsDataBase {
    RecordingData(std::vector<int>* removedIds, std::vector<int>* deletedIds, int* destroyedCount)
        : removed(removedIds), deleted(deletedIds), dataDestroyed(destroyedCount)
    {
    }
    ~RecordingData() override { ++*dataDestroyed; }
    std::vector<int>* removed;
    std::vector<int>* deleted;
    int* dataDestroyed;
};

// Records each removal and whether the node was still alive (not yet deleted) when told.
struct RecordingHook : MO::ListCommandsBase {
    explicit RecordingHook(int* destroyedCount) : hookDestroyed(destroyedCount) {}
    ~RecordingHook() override { ++*hookDestroyed; }
    void OnRemove(MO::List::Node* node) override
    {
        // The casts with ASSERT_NE stop the hook if it is wired to other data or nodes; in a void
        // function a failing ASSERT just returns.
        auto* recording = dynamic_cast<RecordingData*>(data);
        auto* tracked = dynamic_cast<TrackedNode*>(node);
        ASSERT_NE(recording, nullptr);
        ASSERT_NE(tracked, nullptr);
        // After unlinking, either the node has no predecessor or the predecessor no longer points
        // back at it; the node's own prev may still be stale.
        EXPECT_EQ(tracked->prev == nullptr || tracked->prev->next != node, true)
            << "node must already be unlinked";
        // Finding the id already in deleted would mean the list freed the node before calling the
        // hook.
        for (int id : *recording->deleted)
            EXPECT_NE(id, tracked->id) << "node must still be alive";
        recording->removed->push_back(tracked->id);
    }
    int* hookDestroyed;
};

std::vector<int> Ids(const MO::List& list)
{
    std::vector<int> ids;
    for (MO::List::Node* n = list.first; n; n = n->next)
        ids.push_back(static_cast<TrackedNode*>(n)->id);
    return ids;
}

class ListTest : public ::testing::Test {
protected:
    // Nodes are heap-allocated because Remove(..., true), Clear(true) and the list's destruction
    // delete them.
    TrackedNode* Make(int id) { return new TrackedNode(id, &deleted); }
    void Fill(MO::List& list, int n)
    {
        for (int i = 0; i < n; ++i)
            list.Append(Make(i));
    }
    std::vector<int> deleted;
};

TEST_F(ListTest, NewListIsEmpty)
{
    MO::List list;
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.commands, nullptr);
    EXPECT_TRUE(list.CheckInvariants());
}

TEST_F(ListTest, AppendAndPrependLinkBothWays)
{
    MO::List list;
    list.Append(Make(1));
    list.Append(Make(2));
    // Prepend places 0 before the appended 1 and 2.
    list.Prepend(Make(0));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first->prev, nullptr);
    EXPECT_EQ(list.last->next, nullptr);
    EXPECT_TRUE(list.CheckInvariants());

    MO::List other;
    // Prepending into an empty list must set first and last to the same node.
    other.Prepend(Make(7));
    EXPECT_EQ(other.first, other.last);
    EXPECT_TRUE(other.CheckInvariants());
}

struct RemoveCase {
    const char* name;
    int size;
    int position;
    std::vector<int> remaining;
};

class ListRemoveTest : public ListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(ListRemoveTest, UnlinksAndKeepsTheRestConsistent)
{
    const RemoveCase& c = GetParam();
    MO::List list;
    Fill(list, c.size);
    MO::List::Node* node = list.first;
    for (int i = 0; i < c.position; ++i)
        node = node->next;
    // true deletes the node; Fill gives ids equal to positions, so deleted must hold exactly the
    // position.
    list.Remove(node, true);
    EXPECT_EQ(Ids(list), c.remaining);
    EXPECT_EQ(list.count, c.size - 1);
    EXPECT_EQ(deleted, (std::vector<int>{c.position}));
    EXPECT_TRUE(list.CheckInvariants());
    // Removing the only node leaves first null, so the end links are checked only when nodes
    // remain.
    if (list.first) {
        EXPECT_EQ(list.first->prev, nullptr);
        EXPECT_EQ(list.last->next, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ListRemoveTest,
    ::testing::Values(RemoveCase{"OnlyNode", 1, 0, {}}, RemoveCase{"First", 3, 0, {1, 2}},
                      RemoveCase{"Middle", 3, 1, {0, 2}}, RemoveCase{"Last", 3, 2, {0, 1}}),
    [](const ::testing::TestParamInfo<RemoveCase>& param) { return param.param.name; });

TEST_F(ListTest, RemovedNodeKeepsStaleLinksAndCanBeAppendedElsewhere)
{
    MO::List a;
    MO::List b;
    Fill(a, 3);
    MO::List::Node* middle = a.first->next;
    MO::List::Node* before = middle->prev;
    // false keeps the node alive, and its prev still points at node 0.
    a.Remove(middle, false);
    EXPECT_EQ(middle->prev, before) << "Remove leaves the node's own links as they were";
    EXPECT_TRUE(deleted.empty());
    // Append overwrites both links, so the stale ones do no harm in the new list.
    b.Append(middle);
    EXPECT_EQ(middle->prev, nullptr);
    EXPECT_EQ(middle->next, nullptr);
    EXPECT_TRUE(a.CheckInvariants());
    EXPECT_TRUE(b.CheckInvariants());
    EXPECT_EQ(Ids(b), (std::vector<int>{1}));
}

TEST_F(ListTest, ClearWithAndWithoutDeletion)
{
    MO::List empty;
    empty.Clear(true);
    empty.Clear(false);
    EXPECT_EQ(empty.count, 0);

    MO::List list;
    Fill(list, 4);
    std::vector<MO::List::Node*> nodes;
    for (MO::List::Node* n = list.first; n; n = n->next)
        nodes.push_back(n);
    // Clear(false) only detaches, so the test deletes the nodes itself through its own pointers
    // and then resets the log.
    list.Clear(false);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(deleted.empty());
    for (MO::List::Node* n : nodes)
        delete n;
    deleted.clear();

    Fill(list, 4);
    list.Clear(true);
    // Clear(true) deletes from first to last.
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(list.CheckInvariants());
}

TEST_F(ListTest, HookSeesEveryRemoveOnceBeforeDeletionButNeverClear)
{
    std::vector<int> removed;
    int dataDestroyed = 0;
    int hookDestroyed = 0;
    {
        MO::List list;
        auto* hook = new RecordingHook(&hookDestroyed);
        hook->data = new RecordingData(&removed, &deleted, &dataDestroyed);
        // The list takes the hook; the block's end shows the list's destruction also destroys the
        // hook and its data.
        list.commands = hook;
        Fill(list, 5);
        // Deleting node 1 puts its id in both logs, and removed gets it before deleted does.
        list.Remove(list.first->next, true);  // 1
        MO::List::Node* kept = list.last;
        list.Remove(kept, false);  // 4, kept alive
        EXPECT_EQ(removed, (std::vector<int>{1, 4}));
        EXPECT_EQ(deleted, (std::vector<int>{1}));
        // The test deletes node 4 itself, which adds 4 to deleted.
        delete kept;
        list.Clear(true);
        EXPECT_EQ(removed, (std::vector<int>{1, 4})) << "Clear must not call the hook";
        Fill(list, 2);
    }
    EXPECT_EQ(hookDestroyed, 1);
    EXPECT_EQ(dataDestroyed, 1);
    // The seven deletions are 1, 4, then 0, 2 and 3 from Clear(true), then the two refilled nodes
    // deleted when the list is destroyed.
    EXPECT_EQ(deleted.size(), 7u) << "destruction deletes the remaining nodes";
}

}  // namespace
