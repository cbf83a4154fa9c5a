#pragma once
// The graph whose nodes are triangles and whose links join triangles that share a side.

namespace MO {

class DualTriGraph {
public:
    class Node {
    public:
        Node() = default;
        virtual ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Entry k is the triangle across side k, null on an open border. Side 0 joins corners 0
        // and 1, side 1 joins 1 and 2, side 2 joins 2 and 0. The entries point at the neighbour's
        // DualTriGraph::Node part; down-cast to TriAbstract to reach the triangle.
        Node* adjacent[3] = {nullptr, nullptr, nullptr};
    };
};

}  // namespace MO
