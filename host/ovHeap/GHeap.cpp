/*
 * Hands out fixed-size blocks cut from chunks, each block rounded up to the maximum fundamental
 * alignment. Free blocks form a singly linked list threaded through their own bytes: Alloc pops
 * its head, adding one chunk when the list is empty, and Free pushes a block back. Chunks go back
 * to the system only when the heap is destroyed; one mutex guards the list, the chunk table and
 * the used count.
 */
#include "ovHeap/GHeap.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockAlignment = alignof(std::max_align_t);

// Free blocks are threaded into a singly linked list through their first bytes.
struct FreeBlock {
    FreeBlock* next;
};

// Raises the size to at least one FreeBlock, then rounds up to the alignment; with an alignment of
// 16, element size 20 gives 32 and 0 gives 16.
std::size_t RoundedBlockSize(std::size_t elementSize) {
    std::size_t size = elementSize == 0 ? 1 : elementSize;
    if (size < sizeof(FreeBlock)) {
        size = sizeof(FreeBlock);
    }
    if (size > std::numeric_limits<std::size_t>::max() - kBlockAlignment) {
        return 0;  // no block of this size can exist; Alloc then reports exhaustion
    }
    return (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

}  // namespace

// State behind the GHeap handle; used counts blocks handed out and not yet freed, and usedLimit
// caps that count.
struct GHeap::Impl {
    std::string name;
    std::size_t elementSize = 0;
    std::size_t blockSize = 0;
    std::size_t blocksPerChunk = 1;
    mutable std::mutex mutex;
    std::vector<unsigned char*> chunks;
    FreeBlock* freeList = nullptr;
    std::size_t used = 0;
    std::size_t usedLimit = std::numeric_limits<std::size_t>::max();

    ~Impl() {
        for (unsigned char* chunk : chunks) {
            ::operator delete(chunk, std::align_val_t(kBlockAlignment));
        }
    }

    std::size_t ChunkBytes() const { return blockSize * blocksPerChunk; }

    // Adds one chunk and threads its blocks onto the free list. False when it cannot.
    bool Grow() {
        // A zero block size marks an impossible element size, and the product check keeps
        // ChunkBytes from overflowing.
        if (blockSize == 0 ||
            blocksPerChunk > std::numeric_limits<std::size_t>::max() / blockSize) {
            return false;
        }
        unsigned char* chunk = nullptr;
        try {
            // Reserving first means the push_back below cannot throw after the chunk is allocated,
            // so no chunk is lost.
            chunks.reserve(chunks.size() + 1);
            chunk = static_cast<unsigned char*>(
                ::operator new(ChunkBytes(), std::align_val_t(kBlockAlignment)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        chunks.push_back(chunk);
        // Thread back to front so that blocks leave in address order.
        for (std::size_t i = blocksPerChunk; i-- > 0;) {
            auto* block = ::new (chunk + i * blockSize) FreeBlock{freeList};
            freeList = block;
        }
        return true;
    }

    bool InChunkOnBoundary(const void* p) const {
        // std::less gives a total order even for pointers into different chunks, where a plain
        // comparison is unspecified.
        const std::less<const void*> before;
        for (const unsigned char* chunk : chunks) {
            const unsigned char* end = chunk + ChunkBytes();
            if (!before(p, chunk) && before(p, end)) {
                const auto offset =
                    static_cast<std::size_t>(static_cast<const unsigned char*>(p) - chunk);
                return offset % blockSize == 0;
            }
        }
        return false;
    }
};

GHeap::GHeap(const char* name, std::size_t elementSize, int blocksPerChunk) : impl_(new Impl) {
    impl_->name = name != nullptr ? name : "";
    impl_->elementSize = elementSize;
    impl_->blockSize = RoundedBlockSize(elementSize);
    impl_->blocksPerChunk = blocksPerChunk < 1 ? 1 : static_cast<std::size_t>(blocksPerChunk);
}

GHeap::~GHeap() {
    delete impl_;
}

void* GHeap::Alloc() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The limit is checked before growing, so a reached limit never allocates a new chunk.
    if (impl_->used >= impl_->usedLimit || (impl_->freeList == nullptr && !impl_->Grow())) {
        return nullptr;
    }
    FreeBlock* block = impl_->freeList;
    impl_->freeList = block->next;
    ++impl_->used;
    return block;
}

void GHeap::Free(void* block) {
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The block is pushed without an Owns check, so it must be one that Alloc returned and that is
    // not yet freed.
    impl_->freeList = ::new (block) FreeBlock{impl_->freeList};
    --impl_->used;
}

void GHeap::SetUsedLimit(std::size_t limit) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A limit below the current used count only stops further Alloc calls until enough blocks are
    // freed.
    impl_->usedLimit = limit;
}

const char* GHeap::GetName() const {
    return impl_->name.c_str();
}

std::size_t GHeap::GetElementSize() const {
    return impl_->elementSize;
}

int GHeap::GetBlocksPerChunk() const {
    return static_cast<int>(impl_->blocksPerChunk);
}

std::size_t GHeap::GetUsedCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->used;
}

std::size_t GHeap::GetCapacity() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->chunks.size() * impl_->blocksPerChunk;
}

std::size_t GHeap::GetChunkCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->chunks.size();
}

bool GHeap::Owns(const void* block) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return block != nullptr && impl_->InChunkOnBoundary(block);
}

bool GHeap::CheckInvariants() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::set<const void*> seen;
    for (const FreeBlock* b = impl_->freeList; b != nullptr; b = b->next) {
        // A revisited block fails the set insert, so a cycle in the list ends the walk instead of
        // looping.
        if (!impl_->InChunkOnBoundary(b) || !seen.insert(b).second) {
            return false;
        }
    }
    // Every block of every chunk must be either on the free list or in use.
    return seen.size() + impl_->used == impl_->chunks.size() * impl_->blocksPerChunk;
}
