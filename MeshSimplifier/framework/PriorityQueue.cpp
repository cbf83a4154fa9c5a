/*
 * Implements the heap's tree operations. Insert walks down towards the smaller subtree, raising
 * each count it passes, then sifts the node up. ExtractMax and Remove take a leaf with DetachLast,
 * which walks towards the larger subtree, and put it in the vacated position before sifting down.
 * SwapNodes exchanges two nodes' positions but leaves each position's descendants count in place,
 * so counts describe the tree's shape. InsertAll repeats Insert's steps on integer positions, and
 * CheckTree checks links, counts and key order in one post-order walk.
 */
#include "framework/PriorityQueue.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace MO {

namespace {

// A walk down reads a node's children now and their children at the next level: ask for those.
void PrefetchGrandchildren(const PriorityQueue::Node& node)
{
    if (node.left)
        PriorityQueue::PrefetchChildren(*node.left);
    if (node.right)
        PriorityQueue::PrefetchChildren(*node.right);
}

}  // namespace

// Clears only this node's own links; nodes that still point at it are not touched.
PriorityQueue::Node::~Node()
{
    parent = nullptr;
    left = nullptr;
    right = nullptr;
}

PriorityQueue::~PriorityQueue()
{
    Clear(true);
}

// The pointer that holds node in the tree: its parent's child link or root; null for a node that
// is not in the tree.
PriorityQueue::Node** PriorityQueue::SlotOf(Node* node)
{
    // A node with a parent is always one of that parent's two children; otherwise it is in the
    // tree only if it is the root.
    if (node->parent)
        return node->parent->left == node ? &node->parent->left : &node->parent->right;
    if (root == node)
        return &root;
    return nullptr;
}

void PriorityQueue::SwapNodes(Node* a, Node* b)
{
    if (a == b)
        return;
    // Adjacent nodes need their own relinking, because each node's link would otherwise point at
    // itself after a plain exchange.
    if (a->parent == b)
        std::swap(a, b);  // from here on, if they are adjacent, a is the parent

    if (b->parent == a) {
        // b is a's child: b takes a's place and a becomes b's child on b's old side; a takes
        // b's former children.
        Node** slotOfA = SlotOf(a);
        Node* bLeft = b->left;
        Node* bRight = b->right;
        b->parent = a->parent;
        if (a->left == b) {
            b->left = a;
            b->right = a->right;
            if (b->right)
                b->right->parent = b;
        } else {
            b->right = a;
            b->left = a->left;
            if (b->left)
                b->left->parent = b;
        }
        *slotOfA = b;
        a->parent = b;
        a->left = bLeft;
        a->right = bRight;
        if (bLeft)
            bLeft->parent = a;
        if (bRight)
            bRight->parent = a;
    } else {
        // Both slots are found before either is written; siblings get two distinct fields of the
        // same parent, so the writes do not collide.
        Node** slotOfA = SlotOf(a);
        Node** slotOfB = SlotOf(b);
        if (slotOfA)
            *slotOfA = b;
        if (slotOfB)
            *slotOfB = a;
        std::swap(a->parent, b->parent);
        std::swap(a->left, b->left);
        std::swap(a->right, b->right);
        for (Node* child : {a->left, a->right})
            if (child)
                child->parent = a;
        for (Node* child : {b->left, b->right})
            if (child)
                child->parent = b;
    }
    // The nodes have exchanged positions, so the counts are swapped back to stay with the
    // positions: a root counting 4 swapped with a leaf counting 0 leaves the leaf, now at the
    // root, counting 4.
    std::swap(a->descendants, b->descendants);
}

PriorityQueue::Node* PriorityQueue::DetachLast(Node* start)
{
    Node* node = start;
    for (;;) {
        // The detached leaf leaves every subtree on this path, so each count drops by one; the
        // leaf itself already counts 0.
        if (node->descendants != 0)
            --node->descendants;
        PrefetchGrandchildren(*node);
        // Goes to the larger subtree, and to the right on a tie, so removals keep the two sides
        // within one node of each other.
        if (node->left && node->right)
            node = node->left->descendants <= node->right->descendants ? node->right : node->left;
        else if (node->left)
            node = node->left;
        else if (node->right)
            node = node->right;
        else
            break;
    }
    // Only a childless start is the root here: the queue had one node and is now empty.
    if (node == root)
        root = nullptr;
    else if (node->parent->left == node)
        node->parent->left = nullptr;
    else
        node->parent->right = nullptr;
    return node;
}

void PriorityQueue::Insert(Node* node)
{
    // The first node becomes the root as it is, so its links and count must already be clear.
    if (!root) {
        root = node;
        return;
    }
    Node* current = root;
    for (;;) {
        // The new node will land in this node's subtree.
        ++current->descendants;
        if (!current->right) {
            current->right = node;
            break;
        }
        if (!current->left) {
            current->left = node;
            break;
        }
        // Descends into the smaller subtree, the left on a tie: with left 2 and right 2 the walk
        // goes left.
        current = current->left->descendants > current->right->descendants ? current->right
                                                                           : current->left;
    }
    // The parent link is set only once the walk has ended; then the node rises past smaller keys.
    node->parent = current;
    SiftUp(node);
}

void PriorityQueue::InsertAll(std::vector<Node*> nodes)
{
    // Positions are int32 indices, so a queue that is not empty or an oversized batch takes the
    // ordinary path.
    if (root || nodes.size() > static_cast<std::size_t>(INT32_MAX)) {
        for (Node* node : nodes)
            Insert(node);
        return;
    }
    // Insert places a node by the subtree counts alone, which belong to tree positions, and a
    // swap exchanges the occupants of two positions. So the tree is simulated on positions
    // numbered in order of creation: nodes[p] becomes the occupant of position p and key[p] its
    // key; the walk down and the sift up are Insert's, step for step.
    const auto count = static_cast<std::int32_t>(nodes.size());
    std::vector<double> key(nodes.size());
    std::vector<std::int32_t> left(nodes.size(), -1);
    std::vector<std::int32_t> right(nodes.size(), -1);
    std::vector<std::int32_t> below(nodes.size(), 0);
    std::vector<std::int32_t> path;  // positions from the root down to the new one's parent
    for (std::int32_t p = 0; p < count; ++p) {
        key[static_cast<std::size_t>(p)] = nodes[static_cast<std::size_t>(p)]->key;
        if (p == 0)
            continue;
        path.clear();
        std::int32_t current = 0;
        for (;;) {
            const auto c = static_cast<std::size_t>(current);
            path.push_back(current);
            ++below[c];
            if (right[c] < 0) {
                right[c] = p;
                break;
            }
            if (left[c] < 0) {
                left[c] = p;
                break;
            }
            // The same choice as Insert, read from the position arrays.
            current =
                below[static_cast<std::size_t>(left[c])] > below[static_cast<std::size_t>(right[c])]
                    ? right[c]
                    : left[c];
        }
        // Sift up along the path: strictly larger keys rise.
        auto at = static_cast<std::size_t>(p);
        while (!path.empty()) {
            const auto up = static_cast<std::size_t>(path.back());
            // Equal keys stop the rise, as in SiftUp.
            if (!(key[at] > key[up]))
                break;
            std::swap(key[at], key[up]);
            // Keys and nodes swap together; left, right and below stay with the positions.
            std::swap(nodes[at], nodes[up]);
            at = up;
            path.pop_back();
        }
    }
    // Each position's final occupant takes that position's links and count.
    for (std::size_t p = 0; p < nodes.size(); ++p) {
        Node* node = nodes[p];
        node->descendants = below[p];
        node->left = left[p] < 0 ? nullptr : nodes[static_cast<std::size_t>(left[p])];
        node->right = right[p] < 0 ? nullptr : nodes[static_cast<std::size_t>(right[p])];
        for (Node* child : {node->left, node->right})
            if (child)
                child->parent = node;
    }
    // Position 0 is the root, as the first node inserted into an empty queue.
    if (!nodes.empty()) {
        root = nodes[0];
        root->parent = nullptr;
    }
}

void PriorityQueue::SiftUp(Node* node)
{
    // SwapNodes moves node into its parent's place, so the loop goes on comparing against the new
    // parent.
    while (node != root && node->key > node->parent->key)
        SwapNodes(node->parent, node);
}

void PriorityQueue::Rekey(Node* node)
{
    if (node != root && node->key > node->parent->key)
        SiftUp(node);
    else
        SiftDown(node);
}

PriorityQueue::Node* PriorityQueue::ExtractMax()
{
    if (!root)
        return nullptr;
    // The detached leaf has already been counted out of every subtree on its path.
    Node* last = DetachLast(root);
    last->parent = nullptr;
    last->left = nullptr;
    last->right = nullptr;
    // The root itself was the only node and is now detached.
    if (!root)
        return last;

    Node* top = root;
    // The detached leaf is not adjacent to the root, so it takes the root's slot, children and
    // reduced count, and top is left with null links and count 0.
    SwapNodes(root, last);
    SiftDown(root);
    return top;
}

void PriorityQueue::SiftDown(Node* node)
{
    while (node) {
        PrefetchGrandchildren(*node);
        Node* choice;
        if (node->left && node->right && node->left->key == node->right->key &&
            node->left->key > node->key) {
            // Equal children: the smaller subtree moves up, the right one on a tie.
            choice = node->left->descendants < node->right->descendants ? node->left : node->right;
        } else {
            // A child must be strictly larger to move up; the right one replaces the left only
            // when strictly larger still.
            choice = node->left && node->left->key > node->key ? node->left : node;
            if (node->right && node->right->key > choice->key)
                choice = node->right;
        }
        if (choice == node)
            return;
        // Node keeps its identity and moves down into the chosen child's position.
        SwapNodes(choice, node);
    }
}

void PriorityQueue::Remove(Node* node, bool deleteNode)
{
    // A node with no parent is taken to be the root.
    if (!node->parent) {
        ExtractMax();
    } else {
        Node* parent = node->parent;
        const bool wasLeft = parent->left == node;
        // The walk starts at node, so only counts inside its subtree, node's own included, are
        // lowered here.
        Node* last = DetachLast(node);
        Node* replacement = nullptr;
        // A leaf detaches itself and leaves an empty slot.
        if (last != node) {
            replacement = last;
            replacement->parent = node->parent;
            replacement->left = node->left;
            replacement->right = node->right;
            replacement->descendants = node->descendants;
        }
        if (wasLeft)
            parent->left = replacement;
        else
            parent->right = replacement;
        // If last was node's direct child, DetachLast has already cleared that link, so it is not
        // made its own parent.
        if (node->left)
            node->left->parent = replacement;
        if (node->right)
            node->right->parent = replacement;

        // The replacement comes from the node's own subtree, so it never needs to move up.
        SiftDown(replacement);
        // The ancestors above node lose one descendant each.
        for (Node* ancestor = parent; ancestor; ancestor = ancestor->parent)
            if (ancestor->descendants != 0)
                --ancestor->descendants;
    }
    if (deleteNode)
        delete node;
}

void PriorityQueue::Clear(bool deleteNodes)
{
    if (deleteNodes) {
        // Leaves first, without recursion.
        Node* cursor = root;
        // Each pass goes down to a leaf, preferring left links, deletes it, clears the parent's
        // link to it and resumes from the parent.
        while (cursor) {
            while (cursor->left)
                cursor = cursor->left;
            while (cursor->right)
                cursor = cursor->right;
            if (!cursor->left && !cursor->right) {
                Node* parent = cursor->parent;
                if (parent) {
                    if (parent->left == cursor)
                        parent->left = nullptr;
                    else
                        parent->right = nullptr;
                }
                delete cursor;
                cursor = parent;
            }
        }
    }
    // Without deletion the nodes keep their stale links and counts.
    root = nullptr;
}

void PriorityQueue::DumpToFile(const char* /*path*/, const char* /*mode*/)
{
}

bool PriorityQueue::CheckTree(bool checkOrder, std::vector<std::string>& problems,
                              std::vector<const Node*>& nodes) const
{
    // An empty queue breaks no invariant.
    if (!root)
        return true;
    const std::size_t problemsBefore = problems.size();
    if (root->parent) {
        problems.push_back("the queue's root has a parent");
        return false;
    }
    // Post-order walk: each finished subtree leaves its size on `sizes` for its parent.
    struct Frame {
        const Node* node;
        bool expanded;
    };
    std::vector<Frame> stack{{root, false}};
    std::vector<std::pair<const Node*, std::int64_t>> sizes;
    std::unordered_set<const Node*> reached;
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        const Node* node = frame.node;
        if (!frame.expanded) {
            // A node met a second time means two links lead to it, which would also corrupt the
            // size counts.
            if (!reached.insert(node).second) {
                problems.push_back("a queue node is reached twice (a cycle or a shared child)");
                return false;
            }
            nodes.push_back(node);
            for (const Node* child : {node->left, node->right}) {
                if (!child)
                    continue;
                if (child->parent != node) {
                    problems.push_back("a queue child does not point back at its parent");
                    return false;
                }
                if (checkOrder && child->key > node->key)
                    problems.push_back("a queue child has a larger key than its parent");
            }
            stack.push_back({node, true});
            // Right is pushed before left, so the left subtree is walked and finished first.
            if (node->right)
                stack.push_back({node->right, false});
            if (node->left)
                stack.push_back({node->left, false});
            continue;
        }
        std::int64_t size = 1;
        // The right subtree finished last, so its size is on top of sizes and is popped first.
        for (const Node* child : {node->right, node->left}) {
            if (!child)
                continue;
            size += sizes.back().second;
            sizes.pop_back();
        }
        // A bad count stops the walk, since the sizes above it would be wrong too.
        if (node->descendants != size - 1) {
            problems.push_back("a queue node counts " + std::to_string(node->descendants) +
                               " descendants but has " + std::to_string(size - 1));
            return false;
        }
        sizes.emplace_back(node, size);
    }
    // Order problems do not stop the walk, but any of them makes the result false.
    return problems.size() == problemsBefore;
}

std::int64_t PriorityQueue::CheckInvariants() const
{
    std::vector<std::string> problems;
    std::vector<const Node*> nodes;
    // Any broken invariant, key order included, gives -1.
    if (!CheckTree(true, problems, nodes))
        return -1;
    return static_cast<std::int64_t>(nodes.size());
}

}  // namespace MO
