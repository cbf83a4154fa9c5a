// Pool heap: block size and alignment, reuse, growth by chunks, exhaustion, threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "ovHeap/GHeap.h"

namespace {

// The address is tested against max_align_t, the strictest alignment a fundamental type needs.
bool IsAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

TEST(GHeapTest, ReportsWhatItWasMadeWith)
{
    // The arguments are a name, an element size in bytes and a number of blocks per chunk.
    GHeap heap("Tri_n2_Heap", 72, 65536);
    EXPECT_STREQ(heap.GetName(), "Tri_n2_Heap");
    EXPECT_EQ(heap.GetElementSize(), 72u);
    EXPECT_EQ(heap.GetBlocksPerChunk(), 65536);
    EXPECT_EQ(heap.GetUsedCount(), 0u);
    // Nothing is reserved before the first block is asked for.
    EXPECT_EQ(heap.GetChunkCount(), 0u);
    EXPECT_EQ(heap.GetCapacity(), 0u);
}

TEST(GHeapTest, FreedBlocksAreReusedWithoutGrowing)
{
    // Eight 40-byte blocks exactly fill one chunk of 8, so any growth would show as a second
    // chunk.
    GHeap heap("reuse", 40, 8);
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(heap.Alloc());
    }
    EXPECT_EQ(heap.GetUsedCount(), 8u);
    EXPECT_EQ(heap.GetChunkCount(), 1u);
    heap.Free(blocks[3]);
    heap.Free(blocks[5]);
    EXPECT_EQ(heap.GetUsedCount(), 6u);
    // The two blocks are compared as a set because the test does not fix the order in which freed
    // blocks come back.
    std::set<void*> again{heap.Alloc(), heap.Alloc()};
    EXPECT_EQ(again, (std::set<void*>{blocks[3], blocks[5]}));
    EXPECT_EQ(heap.GetChunkCount(), 1u);
    EXPECT_EQ(heap.GetUsedCount(), 8u);
    EXPECT_TRUE(heap.CheckInvariants());
    for (void* b : blocks) {
        heap.Free(b);
    }
    EXPECT_EQ(heap.GetUsedCount(), 0u);
    EXPECT_TRUE(heap.CheckInvariants());
}

TEST(GHeapTest, FreeOfNullIsIgnored)
{
    GHeap heap("null", 16, 4);
    void* block = heap.Alloc();
    // The used count stays at 1, so a null Free is not counted as a release.
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetUsedCount(), 1u);
    EXPECT_TRUE(heap.CheckInvariants());
    heap.Free(block);
}

TEST(GHeapTest, GrowsByWholeChunksPastTheFirst)
{
    // With 4 blocks per chunk, 10 allocations need 3 chunks (4 + 4 + 2), giving a capacity of 3 *
    // 4 = 12.
    GHeap heap("growth", 24, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) {
        void* b = heap.Alloc();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(heap.Owns(b));
        blocks.push_back(b);
    }
    EXPECT_EQ(heap.GetChunkCount(), 3u);
    EXPECT_EQ(heap.GetCapacity(), 12u);
    EXPECT_EQ(heap.GetUsedCount(), 10u);
    // The set is as large as the vector only if no address was handed out twice.
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_TRUE(heap.CheckInvariants());
    for (void* b : blocks) {
        heap.Free(b);
    }
    // Chunks stay until the heap is destroyed.
    EXPECT_EQ(heap.GetCapacity(), 12u);
    EXPECT_EQ(heap.GetUsedCount(), 0u);
}

TEST(GHeapTest, OwnsOnlyBlockStartsOfItsChunks)
{
    GHeap heap("owns", 32, 4);
    GHeap other("other", 32, 4);
    void* b = heap.Alloc();
    void* foreign = other.Alloc();
    EXPECT_TRUE(heap.Owns(b));
    // An address 8 bytes into a block lies inside a chunk but is not a block start, so Owns
    // rejects it, just as it rejects a block from another heap of the same size.
    EXPECT_FALSE(heap.Owns(static_cast<char*>(b) + 8));
    EXPECT_FALSE(heap.Owns(foreign));
    EXPECT_FALSE(heap.Owns(nullptr));
    heap.Free(b);
    other.Free(foreign);
}

struct SizeCase {
    std::size_t elementSize;
    int blocksPerChunk;
};

// Googletest calls this PrintTo to name each parameter case readably in failure output.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.elementSize << " bytes, " << c.blocksPerChunk << " blocks per chunk";
}

class GHeapSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Blocks are aligned for any object and never overlap, whatever the element size, also across
// chunk boundaries and for degenerate arguments (0 bytes, chunks of 0 or fewer blocks).
TEST_P(GHeapSizeTest, BlocksAreAlignedDistinctAndHoldTheElementSize)
{
    const SizeCase c = GetParam();
    GHeap heap("sizes", c.elementSize, c.blocksPerChunk);
    // A 0-byte element is still given at least one byte, so that case writes and checks one byte
    // per block.
    const std::size_t usable = std::max<std::size_t>(c.elementSize, 1);
    std::vector<unsigned char*> blocks;
    // Twenty blocks cross at least two chunk boundaries in every listed case, since the largest
    // chunk holds 7 blocks.
    for (int i = 0; i < 20; ++i) {
        auto* b = static_cast<unsigned char*>(heap.Alloc());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(IsAligned(b));
        // Block i is filled with i + 1, from 1 to 20, so every block carries a distinct byte.
        std::memset(b, i + 1, usable);
        blocks.push_back(b);
    }
    // Every block still holds its own pattern: no two blocks share a byte.
    for (int i = 0; i < 20; ++i) {
        for (std::size_t k = 0; k < usable; ++k) {
            ASSERT_EQ(blocks[static_cast<std::size_t>(i)][k], static_cast<unsigned char>(i + 1));
        }
    }
    EXPECT_TRUE(heap.CheckInvariants());
    for (unsigned char* b : blocks) {
        heap.Free(b);
    }
    EXPECT_EQ(heap.GetUsedCount(), 0u);
}

// The sizes lie on and just around 8 and 16 bytes, plus odd and large ones; the last three cases
// are 0 bytes, 0 blocks per chunk and a negative block count.
INSTANTIATE_TEST_SUITE_P(Sizes, GHeapSizeTest,
                         ::testing::Values(SizeCase{1, 3}, SizeCase{7, 3}, SizeCase{8, 5},
                                           SizeCase{16, 7}, SizeCase{17, 2}, SizeCase{100, 6},
                                           SizeCase{0, 4}, SizeCase{24, 0}, SizeCase{24, -5}));

TEST(GHeapTest, ChunkSizeOverflowMeansExhaustionNotAnException)
{
    // A chunk of 4 blocks of max / 2 bytes exceeds size_t, so the size computation must notice
    // this, and Alloc returns null without throwing.
    GHeap heap("huge", std::numeric_limits<std::size_t>::max() / 2, 4);
    EXPECT_EQ(heap.Alloc(), nullptr);
    EXPECT_EQ(heap.GetUsedCount(), 0u);
    GHeap biggest("biggest", std::numeric_limits<std::size_t>::max(), 1);
    EXPECT_EQ(biggest.Alloc(), nullptr);
}

TEST(GHeapTest, FailedChunkAllocationReturnsNull)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on impossible allocations instead of throwing";
#else
    // 2^52 bytes is beyond any x86-64 address space, so operator new throws std::bad_alloc.
    GHeap heap("impossible", std::size_t{1} << 52, 1);
    EXPECT_EQ(heap.Alloc(), nullptr);
    EXPECT_EQ(heap.GetUsedCount(), 0u);
    // A chunk count of 0 shows that the failed chunk was not recorded.
    EXPECT_EQ(heap.GetChunkCount(), 0u);
#endif
}

TEST(GHeapTest, UsedLimitRunsThePoolDryUntilLifted)
{
    GHeap heap("limited", 16, 4);
    void* first = heap.Alloc();
    ASSERT_NE(first, nullptr);
    // One block is already in use, so a limit of 2 allows exactly one more.
    heap.SetUsedLimit(2);
    void* second = heap.Alloc();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(heap.Alloc(), nullptr) << "two blocks in use: the limit is reached";
    EXPECT_EQ(heap.GetUsedCount(), 2u);
    heap.Free(second);
    // The Free brings the count below the limit again, so the next Alloc succeeds.
    EXPECT_NE(second = heap.Alloc(), nullptr) << "a freed block can be had again";
    // Raising the limit to the largest size_t lifts it in practice.
    heap.SetUsedLimit(std::numeric_limits<std::size_t>::max());
    void* third = heap.Alloc();
    EXPECT_NE(third, nullptr);
    heap.Free(first);
    heap.Free(second);
    heap.Free(third);
    EXPECT_EQ(heap.GetUsedCount(), 0u);
}

// Several threads allocate and free at once. Each thread stamps its blocks with its own id
// and a sequence number and checks the stamp before freeing: a block handed out twice would be
// overwritten by its second owner.
TEST(GHeapTest, ConcurrentUseNeverHandsOutABlockTwice)
{
    struct Stamp {
        std::uint64_t owner;
        std::uint64_t sequence;
    };
    // Each block is the 16-byte stamp plus 8 spare bytes, with 64 blocks per chunk.
    GHeap heap("stress", sizeof(Stamp) + 8, 64);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&heap, &failures, t] {
            // Each thread seeds its generator with t + 1, so its own sequence of choices repeats
            // from run to run; the interleaving between threads does not.
            std::mt19937 random(static_cast<std::uint32_t>(t + 1));
            std::vector<std::pair<Stamp*, std::uint64_t>> held;
            std::uint64_t sequence = 0;
            for (int round = 0; round < kRounds; ++round) {
                // Each round asks for 0 to 15 blocks.
                const int allocs = static_cast<int>(random() % 16);
                for (int i = 0; i < allocs; ++i) {
                    auto* s = static_cast<Stamp*>(heap.Alloc());
                    // Nothing here sets a used limit, so a null result is counted as a failure.
                    if (s == nullptr) {
                        ++failures[static_cast<std::size_t>(t)];
                        continue;
                    }
                    s->owner = static_cast<std::uint64_t>(t);
                    s->sequence = ++sequence;
                    held.emplace_back(s, sequence);
                }
                // Shuffling makes the frees hit random held blocks instead of the most recent
                // ones.
                std::shuffle(held.begin(), held.end(), random);
                // The number of frees is anywhere from 0 to everything held, inclusive.
                const std::size_t frees = random() % (held.size() + 1);
                for (std::size_t i = 0; i < frees; ++i) {
                    const auto [s, seq] = held.back();
                    held.pop_back();
                    // A changed owner or sequence means someone else wrote to the block while this
                    // thread held it.
                    if (s->owner != static_cast<std::uint64_t>(t) || s->sequence != seq) {
                        ++failures[static_cast<std::size_t>(t)];
                    }
                    heap.Free(s);
                }
            }
            // Blocks still held at the end are checked and freed, so the used count can return to
            // 0.
            for (const auto& [s, seq] : held) {
                if (s->owner != static_cast<std::uint64_t>(t) || s->sequence != seq) {
                    ++failures[static_cast<std::size_t>(t)];
                }
                heap.Free(s);
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    // Each thread writes only its own element of failures, so the vector needs no lock.
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_EQ(heap.GetUsedCount(), 0u);
    EXPECT_TRUE(heap.CheckInvariants());
}

}  // namespace
