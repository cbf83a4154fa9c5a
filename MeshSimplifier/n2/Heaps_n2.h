#pragma once
// The five process-wide object pools of the n2 family.
//
// Every n2 element class except the simplifier takes its storage from its own pool through a
// class-specific operator new/delete. The pools are created during static initialisation (before
// any entry point can run), are never destroyed, and are the only state the family keeps between
// simplification runs. Pool names: "Edge_n2_Heap", "Mesh_n2_Heap", "Tri_n2_Heap",
// "VertPair_n2_Heap", "Vertex_n2_Heap"; element size is the size of one object of the class.

class GHeap;

namespace MO {

class Heaps_n2 {
public:
    Heaps_n2() = delete;

    static GHeap& Edge();
    static GHeap& Mesh();
    static GHeap& Tri();
    static GHeap& VertPair();
    static GHeap& Vertex();
};

}  // namespace MO
