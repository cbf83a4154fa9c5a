/*
 * Tests MO::PriorityQueue, an intrusive max-heap kept as a pointer-linked binary tree whose nodes
 * carry key, parent, left, right and a descendants count. Fixed cases pin down the tree shapes
 * that Insert, SiftDown, Rekey and Remove produce, including tie-breaking, since the order among
 * equal keys follows tree position. Later tests check exactly-once deletion, thousands of random
 * operations against a reference set, and that InsertAll builds the same tree as repeated Insert.
 * Most nodes are owned by unique_ptr vectors, so queues are cleared with false to leave deletion
 * to those owners.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "framework/PriorityQueue.h"

namespace {

using Node = MO::PriorityQueue::Node;

// Returns a raw pointer while the vector keeps ownership, so no queue may delete this node.
Node* MakeNode(std::vector<std::unique_ptr<Node>>& owner, double key)
{
    owner.push_back(std::make_unique<Node>());
    owner.back()->key = key;
    return owner.back().get();
}

class PriorityQueueTest : public ::testing::Test {
protected:
    // The queue is destroyed before nodes, and its destructor deletes any nodes it still holds;
    // detaching them first leaves the unique_ptrs as sole owners.
    ~PriorityQueueTest() override { queue.Clear(false); }
    Node* Insert(double key)
    {
        Node* n = MakeNode(nodes, key);
        queue.Insert(n);
        return n;
    }
    std::vector<std::unique_ptr<Node>> nodes;
    MO::PriorityQueue queue;
};

TEST_F(PriorityQueueTest, EmptyAndSingleNode)
{
    // Extracting from an empty queue returns null and leaves root null.
    EXPECT_EQ(queue.ExtractMax(), nullptr);
    EXPECT_EQ(queue.root, nullptr);
    Node* only = Insert(4.0);
    EXPECT_EQ(queue.root, only);
    EXPECT_EQ(queue.ExtractMax(), only);
    EXPECT_EQ(queue.root, nullptr);
    // An extracted node comes back with cleared links and a descendants count of 0.
    EXPECT_EQ(only->parent, nullptr);
    EXPECT_EQ(only->left, nullptr);
    EXPECT_EQ(only->right, nullptr);
    EXPECT_EQ(only->descendants, 0);
}

TEST_F(PriorityQueueTest, FirstChildGoesRightAndLargerKeysRise)
{
    Node* one = Insert(1);
    // 2 beats 1, so 2 becomes the root and 1 hangs on its right.
    Node* two = Insert(2);
    EXPECT_EQ(queue.root, two);
    EXPECT_EQ(two->right, one) << "the first child attached to a node is its right child";
    EXPECT_EQ(two->left, nullptr);
    // 3 rises to the root; 2 ends on its left and 1 on its right, and CheckInvariants returns the
    // node count.
    Node* three = Insert(3);
    EXPECT_EQ(queue.root, three);
    EXPECT_EQ(three->left, two);
    EXPECT_EQ(three->right, one);
    EXPECT_EQ(three->descendants, 2);
    EXPECT_EQ(queue.CheckInvariants(), 3);
}

TEST_F(PriorityQueueTest, EqualKeyDoesNotRiseOnInsert)
{
    Node* first = Insert(5);
    // Rising needs a strictly larger key, so the second 5 stays under the first.
    Node* second = Insert(5);
    EXPECT_EQ(queue.root, first);
    EXPECT_EQ(first->right, second);
}

TEST_F(PriorityQueueTest, NodeEqualToBothChildrenStaysPut)
{
    Node* top = Insert(5);
    Node* right = Insert(5);
    Node* left = Insert(5);
    // No child is strictly larger, so SiftDown leaves the tree unchanged.
    queue.SiftDown(top);
    EXPECT_EQ(queue.root, top);
    EXPECT_EQ(top->left, left);
    EXPECT_EQ(top->right, right);
}

TEST_F(PriorityQueueTest, EqualChildrenOfSameSizeTheRightOneRises)
{
    Node* top = Insert(10);
    Node* right = Insert(5);
    Node* left = Insert(5);
    // Lowering the root below both 5s forces a swap; the children tie on key and on size (0
    // descendants each), and the right one is chosen.
    top->key = 0;
    queue.SiftDown(top);
    EXPECT_EQ(queue.root, right);
    EXPECT_EQ(right->left, left);
    EXPECT_EQ(right->right, top) << "the former parent takes the child's side";
    EXPECT_EQ(queue.CheckInvariants(), 3);
}

TEST_F(PriorityQueueTest, EqualChildrenTheStrictlySmallerLeftSubtreeRises)
{
    Node* top = Insert(10);
    Node* right = Insert(5);
    Node* left = Insert(5);
    // The asserts below show the first 1 lands as left's right child and the second as right's
    // right child.
    Node* underLeft = Insert(1);
    Node* underRight = Insert(1);
    ASSERT_EQ(left->right, underLeft);
    ASSERT_EQ(right->right, underRight);
    // Removing underLeft leaves left with 0 descendants against right's 1.
    queue.Remove(underLeft, false);
    ASSERT_LT(left->descendants, right->descendants);
    top->key = 0;
    queue.SiftDown(top);
    // With equal keys, the child whose subtree is strictly smaller rises, which here is left.
    EXPECT_EQ(queue.root, left);
    EXPECT_EQ(queue.CheckInvariants(), 4);
}

TEST_F(PriorityQueueTest, RekeyMovesUpPastSmallerKeysButNotPastEqualOnes)
{
    Node* top = Insert(10);
    Node* a = Insert(5);
    Node* b = Insert(4);
    ASSERT_EQ(queue.root, top);
    b->key = 10;  // equal to the root: stays below it
    queue.Rekey(b);
    EXPECT_EQ(queue.root, top);
    EXPECT_EQ(b->parent, top);
    // 11 beats the root's 10, so b becomes the root.
    b->key = 11;
    queue.Rekey(b);
    EXPECT_EQ(queue.root, b);
    a->key = -1;  // lowered: Rekey sifts it down like SiftDown
    queue.Rekey(a);
    EXPECT_EQ(queue.CheckInvariants(), 3);
    // The drain order 11, 10, -1 shows both re-keyed nodes landed where their keys belong.
    EXPECT_EQ(queue.ExtractMax(), b);
    EXPECT_EQ(queue.ExtractMax(), top);
    EXPECT_EQ(queue.ExtractMax(), a);
}

TEST_F(PriorityQueueTest, RemovingALeafOnlyUnlinksIt)
{
    Node* top = Insert(9);
    Node* right = Insert(8);
    Node* left = Insert(7);
    Node* leaf = Insert(1);  // under left (the subtrees were equal, so it went left)
    ASSERT_EQ(left->right, leaf);
    // Removing a leaf only detaches it; counts above drop by one, top from 3 to 2 and left from 1
    // to 0.
    queue.Remove(leaf, false);
    EXPECT_EQ(queue.root, top);
    EXPECT_EQ(top->left, left);
    EXPECT_EQ(top->right, right);
    EXPECT_EQ(left->right, nullptr);
    EXPECT_EQ(top->descendants, 2);
    EXPECT_EQ(left->descendants, 0);
    EXPECT_EQ(queue.CheckInvariants(), 3);
}

TEST_F(PriorityQueueTest, RemovingTheRootBehavesAsExtractMax)
{
    Node* top = Insert(9);
    Insert(8);
    Insert(7);
    // Removing the root clears its links like ExtractMax, and the next largest key, 8, becomes the
    // root.
    queue.Remove(top, false);
    EXPECT_EQ(top->parent, nullptr);
    EXPECT_EQ(top->left, nullptr);
    EXPECT_EQ(top->right, nullptr);
    EXPECT_EQ(queue.root->key, 8);
    EXPECT_EQ(queue.CheckInvariants(), 2);
}

TEST_F(PriorityQueueTest, ClearWithoutDeletionLeavesLinks)
{
    Node* top = Insert(9);
    Node* right = Insert(8);
    // Only the queue's state after the dump is checked, not the written file.
    queue.DumpToFile("unused", "w");
    EXPECT_EQ(queue.CheckInvariants(), 2) << "dumping changes nothing";
    // Clear(false) drops the root but leaves the nodes' links and counts, so reusing a node needs
    // a reset like the one in the random test.
    queue.Clear(false);
    EXPECT_EQ(queue.root, nullptr);
    EXPECT_EQ(top->right, right);
    EXPECT_EQ(right->parent, top);
    EXPECT_EQ(top->descendants, 1);
}

// Counts destructions so that deleting operations can be checked for exactly-once deletion.
struct CountedNode : Node {
    explicit CountedNode(int* destroyedCount) : destroyed(destroyedCount) {}
    ~CountedNode() override { ++*destroyed; }
    int* destroyed;
};

TEST(PriorityQueueDeletionTest, ClearAndRemoveDeleteEachNodeOnce)
{
    int destroyed = 0;
    {
        MO::PriorityQueue queue;
        std::vector<CountedNode*> nodes;
        for (int i = 0; i < 100; ++i) {
            nodes.push_back(new CountedNode(&destroyed));
            // (i * 37) % 11 gives keys 0..10 with many repeats, so ties are frequent.
            nodes.back()->key = (i * 37) % 11;
            queue.Insert(nodes.back());
        }
        // One interior node and then the root are removed with deletion, each destroyed exactly
        // once.
        queue.Remove(nodes[50], true);
        queue.Remove(queue.root, true);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(queue.CheckInvariants(), 98);
        queue.Clear(true);
        EXPECT_EQ(destroyed, 100);
        EXPECT_EQ(queue.root, nullptr);
        // These five nodes are left for the queue's destructor, which brings the total to 105.
        for (int i = 0; i < 5; ++i) {
            auto* n = new CountedNode(&destroyed);
            queue.Insert(n);
        }
    }
    EXPECT_EQ(destroyed, 105) << "the destructor deletes what is left";
}

// Thousands of mixed operations against a reference set, checking every invariant (heap order,
// subtree counts, parent links) after each step and the extraction order throughout.
TEST(PriorityQueueRandomTest, MixedOperationsKeepEveryInvariant)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::vector<std::unique_ptr<Node>> owner;
        std::vector<Node*> outside;
        std::set<Node*> inside;
        // All 600 nodes start outside the queue; each insertion resets the node and draws a fresh
        // key.
        for (int i = 0; i < 600; ++i)
            outside.push_back(MakeNode(owner, 0));
        MO::PriorityQueue queue;
        // Few distinct keys, so that ties are common.
        std::uniform_int_distribution<int> keys(-20, 20);
        // Picks a uniformly random element of a vector or set; callers call it only on a container
        // that is not empty.
        auto pick = [&rng](auto& container) {
            auto it = container.begin();
            std::advance(it,
                         std::uniform_int_distribution<std::size_t>(0, container.size() - 1)(rng));
            return it;
        };
        // The reference maximum is found by scanning; -1e300 lies below every key the test uses.
        auto maxKey = [&inside]() {
            double best = -1e300;
            for (Node* n : inside)
                best = std::max(best, n->key);
            return best;
        };
        for (int step = 0; step < 6000; ++step) {
            // 0-3 insert, 4-5 extract, 6-7 remove, 8 lowers a key, 9 re-keys. When a branch cannot
            // run for lack of nodes, control falls to the next branch whose condition holds.
            const int op = std::uniform_int_distribution<int>(0, 9)(rng);
            if (op < 4 && !outside.empty()) {
                auto it = pick(outside);
                Node* n = *it;
                outside.erase(it);
                // A removed non-root node keeps stale links; reset it as a new node.
                n->parent = n->left = n->right = nullptr;
                n->descendants = 0;
                n->key = keys(rng);
                queue.Insert(n);
                inside.insert(n);
            } else if (op < 6 && !inside.empty()) {
                const double expected = maxKey();
                Node* n = queue.ExtractMax();
                ASSERT_NE(n, nullptr);
                ASSERT_EQ(n->key, expected) << "step " << step;
                ASSERT_EQ(inside.erase(n), 1u);
                ASSERT_EQ(n->parent, nullptr);
                ASSERT_EQ(n->left, nullptr);
                ASSERT_EQ(n->right, nullptr);
                outside.push_back(n);
            } else if (op < 8 && !inside.empty()) {
                Node* n = *pick(inside);
                queue.Remove(n, false);
                inside.erase(n);
                outside.push_back(n);
            } else if (op < 9 && !inside.empty()) {
                Node* n = *pick(inside);
                // The key only goes down here, so SiftDown alone restores heap order.
                n->key -= std::uniform_int_distribution<int>(0, 10)(rng);
                queue.SiftDown(n);
            } else if (!inside.empty()) {
                // Re-keying in either direction, as after a contraction.
                Node* n = *pick(inside);
                n->key += std::uniform_int_distribution<int>(-10, 10)(rng);
                queue.Rekey(n);
            }
            ASSERT_EQ(queue.CheckInvariants(), static_cast<std::int64_t>(inside.size()))
                << "seed " << seed << " step " << step;
            if (!inside.empty()) {
                ASSERT_EQ(queue.root->key, maxKey());
            }
        }
        // Draining must give non-increasing keys, with the invariants holding after each
        // extraction.
        double previous = 1e300;
        while (Node* n = queue.ExtractMax()) {
            ASSERT_LE(n->key, previous);
            previous = n->key;
            inside.erase(n);
            ASSERT_EQ(queue.CheckInvariants(), static_cast<std::int64_t>(inside.size()));
        }
        EXPECT_TRUE(inside.empty());
    }
}

// Filling a queue at once must build, node for node, the tree that inserting one by one builds,
// because later extractions break ties by tree position. Few distinct keys make ties common; the
// second queue already holds nodes, which takes the one-by-one road.
TEST(PriorityQueueInsertAllTest, BuildsTheTreeThatInsertingOneByOneBuilds)
{
    // The sizes run from empty through small trees and around powers of two up to 4097.
    for (int size : {0, 1, 2, 3, 4, 5, 7, 8, 64, 1000, 4097}) {
        // One distinct key makes every comparison a tie, while a million makes ties rare.
        for (int distinctKeys : {1, 3, 1000000}) {
            SCOPED_TRACE(testing::Message() << size << " nodes, " << distinctKeys << " keys");
            std::mt19937 rng(static_cast<unsigned>(size * 31 + distinctKeys));
            std::uniform_int_distribution<int> keys(0, distinctKeys - 1);
            std::vector<std::unique_ptr<Node>> ownerA, ownerB;
            std::vector<Node*> a, b;
            for (int i = 0; i < size; ++i) {
                // Both vectors get the same key sequence, so the two trees can be compared index
                // by index.
                const double key = keys(rng);
                a.push_back(MakeNode(ownerA, key));
                b.push_back(MakeNode(ownerB, key));
            }
            MO::PriorityQueue oneByOne, atOnce;
            for (Node* n : a)
                oneByOne.Insert(n);
            atOnce.InsertAll(b);
            ASSERT_EQ(atOnce.CheckInvariants(), size);
            // Maps a node to its position in its own vector, or -1 for null, so trees built from
            // different node objects compare by structure.
            auto indexIn = [](const std::vector<Node*>& all, const Node* n) {
                return n ? std::find(all.begin(), all.end(), n) - all.begin() : -1;
            };
            EXPECT_EQ(indexIn(a, oneByOne.root), indexIn(b, atOnce.root));
            for (int i = 0; i < size; ++i) {
                ASSERT_EQ(indexIn(a, a[i]->parent), indexIn(b, b[i]->parent)) << "node " << i;
                ASSERT_EQ(indexIn(a, a[i]->left), indexIn(b, b[i]->left)) << "node " << i;
                ASSERT_EQ(indexIn(a, a[i]->right), indexIn(b, b[i]->right)) << "node " << i;
                ASSERT_EQ(a[i]->descendants, b[i]->descendants) << "node " << i;
            }
            // Into a queue that is not empty: the same as inserting the rest one by one.
            if (size >= 2) {
                MO::PriorityQueue first, rest;
                std::vector<std::unique_ptr<Node>> ownerC, ownerD;
                std::vector<Node*> c, d;
                for (int i = 0; i < size; ++i) {
                    c.push_back(MakeNode(ownerC, a[i]->key));
                    d.push_back(MakeNode(ownerD, a[i]->key));
                }
                // c gets only single Inserts; d gets one Insert, then InsertAll for the rest.
                first.Insert(c[0]);
                for (int i = 1; i < size; ++i)
                    first.Insert(c[i]);
                rest.Insert(d[0]);
                rest.InsertAll(std::vector<Node*>(d.begin() + 1, d.end()));
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ(indexIn(c, c[i]->parent), indexIn(d, d[i]->parent)) << "node " << i;
                // Clear without deletion before the owning vectors destroy the nodes.
                first.Clear(false);
                rest.Clear(false);
            }
            oneByOne.Clear(false);
            atOnce.Clear(false);
        }
    }
}

}  // namespace
