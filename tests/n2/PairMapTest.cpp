// The pair index against an ordered map doing the same operations: it must give the same answers
// through growth, collisions and deletions that shift entries back.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "n2/PairMap_n2.h"

namespace {

using MO::PairMap_n2;

// For each of three seeds, 20000 random steps run about half inserts, three tenths erases and two
// tenths lookups. The results are checked against std::map after every step. The first vertex
// comes from 300 addresses and the second from only 20, so keys repeat and collide often.
TEST(PairMap, AnswersAsAnOrderedMapThroughRandomInsertsAndErases)
{
    // Addresses one pool-block apart, as pool-allocated vertices are: their low bits agree.
    std::vector<unsigned char> arena(64 * 300);
    auto vertex = [&arena](int i) {
        return reinterpret_cast<MO::Vertex_n2*>(arena.data() + 64 * static_cast<std::size_t>(i));
    };
    auto pair = [](int i) {
        // Values are only compared, never dereferenced; 8 * (i + 1) keeps each value nonzero and
        // distinct per step.
        return reinterpret_cast<MO::VertPair_n2*>(static_cast<std::uintptr_t>(8 * (i + 1)));
    };

    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, 299);
        std::uniform_int_distribution<int> action(0, 9);
        PairMap_n2 map;
        std::map<PairMap_n2::Key, MO::VertPair_n2*> expected;
        for (int step = 0; step < 20000; ++step) {
            const PairMap_n2::Key key(vertex(pick(rng)), vertex(pick(rng) % 20));
            const int what = action(rng);
            if (what < 5) {
                const auto added = map.emplace(key, pair(step));
                const auto wanted = expected.emplace(key, pair(step));
                ASSERT_EQ(added.second, wanted.second);
                // For a key that is already present, emplace must return the stored value and not
                // the new one, as std::map does.
                ASSERT_EQ(added.first->second,
                          wanted.first->second);  // a present key keeps its entry
            } else if (what < 8) {
                ASSERT_EQ(map.erase(key), expected.erase(key));
            } else {
                const auto found = map.find(key);
                const auto wanted = expected.find(key);
                ASSERT_EQ(found == map.end(), wanted == expected.end());
                if (wanted != expected.end()) {
                    ASSERT_EQ(found->second, wanted->second);
                }
            }
            ASSERT_EQ(map.size(), expected.size());
        }
        // Iterating must visit each entry exactly once; rebuilding an ordered map from the walk
        // and comparing it with expected checks both the keys and the values.
        std::map<PairMap_n2::Key, MO::VertPair_n2*> walked;
        for (const auto& [key, value] : map)
            walked.emplace(key, value);
        EXPECT_EQ(walked, expected);
        map.clear();
        EXPECT_TRUE(map.empty());
        // After clear, begin must equal end, so an empty map iterates over nothing.
        EXPECT_EQ(map.begin(), map.end());
        EXPECT_EQ(map.count(PairMap_n2::Key(vertex(1), vertex(2))), 0u);
    }
}

TEST(PairMap, EmptyMapFindsNothingAndErasesNothing)
{
    PairMap_n2 map;
    const PairMap_n2::Key key(reinterpret_cast<MO::Vertex_n2*>(64),
                              reinterpret_cast<MO::Vertex_n2*>(128));
    EXPECT_EQ(map.find(key), map.end());
    EXPECT_EQ(map.erase(key), 0u);
    // A key made of two nulls is looked up like any other key and is not found.
    EXPECT_EQ(map.find(PairMap_n2::Key(nullptr, nullptr)), map.end());
}

}  // namespace
