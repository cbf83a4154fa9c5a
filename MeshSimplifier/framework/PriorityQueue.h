#pragma once
// Intrusive max-heap held as a pointer-linked binary tree, so that no operation allocates and any
// queued node can be re-keyed or taken out of the middle.
//
// The node with the largest key is the root. Each node counts the nodes below it
// (`descendants`); insertions go towards the smaller subtree and removals take a leaf from the
// larger one, which keeps the tree balanced. Keys are compared strictly: equal keys never move.
//
// Invariants between operations: the root's parent is null and every child's parent points back
// to it; no node is reachable twice; descendants == subtree size - 1; and key(parent) >=
// key(child) as long as every key change went through Rekey (a caller that only sifts down
// after raising a key can break the order, never the links and counts). CheckTree checks them.

#include <cstdint>
#include <string>
#include <vector>

namespace MO {

class PriorityQueue {
public:
    class Node {
    public:
        Node() = default;
        virtual ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // What walking down reads (key, children, counts) comes first, so that it shares a cache
        // line even where the node sits behind another base class; parent is read less often.
        double key = 0.0;
        Node* left = nullptr;
        Node* right = nullptr;
        // Nodes below this one; belongs to the tree position and moves with it on a swap.
        std::int32_t descendants = 0;
        Node* parent = nullptr;
    };

    PriorityQueue() = default;
    // Clear(true).
    virtual ~PriorityQueue();
    PriorityQueue(const PriorityQueue&) = delete;
    PriorityQueue& operator=(const PriorityQueue&) = delete;

    // node must be in no queue, with null links and zero descendants.
    void Insert(Node* node);
    // The same as calling Insert for each node in turn, the same tree node for node; into an
    // empty queue it works on compact arrays of tree positions and links the nodes once at the
    // end, so filling a large queue does not chase pointers through the nodes.
    void InsertAll(std::vector<Node*> nodes);
    // Unlinks and returns the root, with null links; null when empty.
    Node* ExtractMax();
    // Unlinks a node of this queue wherever it is, and deletes it if asked. A node that was not
    // the root keeps its stale links and count.
    void Remove(Node* node, bool deleteNode);
    // Moves a queued node down after its key was lowered.
    void SiftDown(Node* node);
    // Moves a queued node up while its key is strictly larger than its parent's.
    void SiftUp(Node* node);
    // Puts a queued node whose key changed either way back in heap order: up when it now beats
    // its parent, otherwise down. The tie rules of SiftUp and SiftDown hold.
    void Rekey(Node* node);
    // Empties the queue. Without deletion the nodes keep their links and counts.
    void Clear(bool deleteNodes);
    // Kept for the callers that dump their state at fixed points; writes nothing.
    void DumpToFile(const char* path, const char* mode);

    // Asks the memory system for a node's children ahead of a walk that will read them: queued
    // nodes lie scattered through memory, so a walk down the tree would otherwise wait on a
    // cache miss at every level.
    static void PrefetchChildren(const Node& node)
    {
#if defined(__GNUC__)
        if (node.left)
            __builtin_prefetch(node.left);
        if (node.right)
            __builtin_prefetch(node.right);
#else
        (void)node;
#endif
    }

    // Expensive check of the invariants above, for the families' bookkeeping checks: each broken
    // one adds a sentence to problems (the walk stops at a broken link or count; the key order
    // is checked only when checkOrder), and every node reached is appended to nodes. True when
    // nothing is broken.
    bool CheckTree(bool checkOrder, std::vector<std::string>& problems,
                   std::vector<const Node*>& nodes) const;
    // CheckTree with the key order: the number of nodes, or -1 when an invariant is broken.
    std::int64_t CheckInvariants() const;

    Node* root = nullptr;

private:
    void SwapNodes(Node* a, Node* b);
    Node* DetachLast(Node* start);
    Node** SlotOf(Node* node);
};

}  // namespace MO
