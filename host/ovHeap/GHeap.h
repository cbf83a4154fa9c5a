#pragma once
// A pool of fixed-size memory blocks.
//
// Blocks are carved from chunks of blocksPerChunk blocks each. The first chunk is allocated by
// the first Alloc (a heap made during static initialisation costs nothing until used); further
// chunks are added when every block is in use. Chunks are released only when the heap is
// destroyed, so a heap's memory never shrinks. Every block is at least elementSize bytes and is
// aligned for any object (alignof(std::max_align_t)).
//
// Threads: Alloc, Free and the counters may be called from several threads at once (one mutex
// per heap).

#include <cstddef>

class GHeap {
public:
    // name: copied; reported by GetName. elementSize: bytes per block (0 is treated as 1).
    // blocksPerChunk: blocks added at each growth (values below 1 are treated as 1).
    GHeap(const char* name, std::size_t elementSize, int blocksPerChunk);
    // Releases every chunk. Blocks still in use become invalid.
    ~GHeap();
    GHeap(const GHeap&) = delete;
    GHeap& operator=(const GHeap&) = delete;

    // A block not in use, or null when memory for a new chunk cannot be had.
    void* Alloc();
    // Returns a block obtained from Alloc of this heap and not freed since. Null is ignored.
    // Anything else (a foreign pointer, a second Free) is a precondition violation.
    void Free(void* block);

    // Makes Alloc give null, as when memory for a new chunk cannot be had, whenever `limit`
    // blocks are in use: tests use it to make a pool run dry at a chosen moment. There is no
    // limit until one is set; SIZE_MAX lifts it again.
    void SetUsedLimit(std::size_t limit);

    const char* GetName() const;
    std::size_t GetElementSize() const;
    int GetBlocksPerChunk() const;

    // Blocks handed out by Alloc and not yet returned.
    std::size_t GetUsedCount() const;
    // Blocks in all chunks, in use or free.
    std::size_t GetCapacity() const;
    std::size_t GetChunkCount() const;

    // True when block is the start of a block of this heap (in use or free).
    bool Owns(const void* block) const;
    // Expensive check: every free block lies in a chunk on a block boundary, no free block is
    // listed twice, and free + used blocks make up the capacity.
    bool CheckInvariants() const;

private:
    struct Impl;
    Impl* impl_;
};
