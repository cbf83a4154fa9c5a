#include "n2/Heaps_n2.h"

#include "n2/Edge_n2.h"
#include "n2/Mesh_n2.h"
#include "n2/Tri_n2.h"
#include "n2/VertPair_n2.h"
#include "n2/Vertex_n2.h"
#include "ovHeap/GHeap.h"

namespace MO {

namespace {

constexpr int kBlocksPerChunk = 0x10000;

// Made with the global allocator and never released: elements may outlive any static destructor.
GHeap* MakeHeap(const char* name, std::size_t elementSize)
{
    return new GHeap(name, elementSize, kBlocksPerChunk);
}

}  // namespace

// Function-local statics so that a pool exists before its first use whatever the order of
// static initialisation across translation units.
GHeap& Heaps_n2::Edge()
{
    static GHeap* const heap = MakeHeap("Edge_n2_Heap", sizeof(Edge_n2));
    return *heap;
}

GHeap& Heaps_n2::Mesh()
{
    static GHeap* const heap = MakeHeap("Mesh_n2_Heap", sizeof(Mesh_n2));
    return *heap;
}

GHeap& Heaps_n2::Tri()
{
    static GHeap* const heap = MakeHeap("Tri_n2_Heap", sizeof(Tri_n2));
    return *heap;
}

GHeap& Heaps_n2::VertPair()
{
    static GHeap* const heap = MakeHeap("VertPair_n2_Heap", sizeof(VertPair_n2));
    return *heap;
}

GHeap& Heaps_n2::Vertex()
{
    static GHeap* const heap = MakeHeap("Vertex_n2_Heap", sizeof(Vertex_n2));
    return *heap;
}

namespace {

// Creates all five pools during static initialisation of the library.
struct PoolsAtStartUp {
    PoolsAtStartUp()
    {
        Heaps_n2::Edge();
        Heaps_n2::Mesh();
        Heaps_n2::Tri();
        Heaps_n2::VertPair();
        Heaps_n2::Vertex();
    }
};

[[maybe_unused]] const PoolsAtStartUp kPoolsAtStartUp;

}  // namespace

}  // namespace MO
