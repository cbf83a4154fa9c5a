#pragma once
// Intrusive doubly linked list of polymorphic nodes.
//
// Every mesh element (vertex, edge, triangle, vertex pair) derives from List::Node as its first
// base, so linking allocates nothing. A list owns its nodes: it deletes them when destroyed, and
// on request when a node is removed or the list is cleared. An optional hook is told of every
// node removed through Remove (never through Clear).
//
// No operation checks membership: a node passed to Remove must be linked in this list, and a node
// passed to Append or Prepend must not be linked in any list.

#include <cstdint>

namespace MO {

class ListCommandsBase;

class List {
public:
    class Node {
    public:
        Node() = default;
        virtual ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        Node* prev = nullptr;
        Node* next = nullptr;
    };

    List() = default;
    // Clears with deletion, then destroys the hook (which destroys its data object).
    virtual ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void Append(Node* node);
    void Prepend(Node* node);
    // Unlinks the node, tells the hook (the node is unlinked but alive), deletes it if asked.
    // The node's own prev/next are left stale; linking it again overwrites them.
    void Remove(Node* node, bool deleteNode);
    // Forgets every node, deleting them if asked. Never calls the hook.
    void Clear(bool deleteNodes);

    // Expensive check: the links are consistent in both directions and count matches.
    bool CheckInvariants() const;

    Node* first = nullptr;
    Node* last = nullptr;
    std::int32_t count = 0;
    // Owned. Installed by assigning the field directly after construction.
    ListCommandsBase* commands = nullptr;
};

}  // namespace MO
