/*
 * Tests FlatHashMap by running the same random inserts, erases and look-ups on it and on std::map.
 * It compares each answer and the size after every step, and the iterated contents at the end, for
 * both int and pointer keys. A second test covers the key the map refuses, INT_MIN for ints and
 * nullptr for pointers: inserting it throws and looking it up never finds it. That test also
 * checks at, value-initialised insertion and clear.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "framework/FlatHashMap.h"

namespace {

// Random inserts, look-ups and erases against an ordered map, with few distinct keys so that
// runs collide, wrap around the table's end and are shifted back on erase; the map must give
// the reference's answers after every step and hold exactly its entries at the end.
template <typename Key>
void CheckAgainstReference(const std::vector<Key>& keys, unsigned seed)
{
    MO::FlatHashMap<Key, int> map;
    std::map<Key, int> reference;
    std::mt19937 rng(seed);
    // keys must not be empty, since the upper bound is size() - 1.
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    for (int step = 0; step < 20000; ++step) {
        const Key key = keys[pick(rng)];
        // Half the steps insert or overwrite, a quarter erase and a quarter look up, so the table
        // keeps filling while erases keep removing entries.
        switch (rng() % 4) {
        case 0:
        case 1:
            map[key] = step;
            reference[key] = step;
            break;
        case 2:
            // erase returns the number removed (0 or 1) in both containers, so erasing absent keys
            // is checked too.
            ASSERT_EQ(map.erase(key), reference.erase(key)) << "step " << step;
            break;
        default: {
            const auto found = map.find(key);
            const auto expected = reference.find(key);
            ASSERT_EQ(found == map.end(), expected == reference.end()) << "step " << step;
            if (expected != reference.end()) {
                ASSERT_EQ(found->second, expected->second) << "step " << step;
            }
        }
        }
        ASSERT_EQ(map.size(), reference.size()) << "step " << step;
    }
    // Copying into a std::map sorts the hash map's iteration order, so the result compares
    // directly with the reference.
    std::map<Key, int> walked;
    for (const auto& entry : map)
        walked[entry.first] = entry.second;
    EXPECT_EQ(walked, reference);
}

TEST(FlatHashMap, GivesTheAnswersOfAMapForIntegerAndPointerKeys)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<int> indices;
        for (int i = 0; i < 300; ++i)
            indices.push_back(i);
        // -7 and INT_MAX add keys far outside the 0..299 block.
        indices.push_back(-7);
        indices.push_back(INT_MAX);
        CheckAgainstReference(indices, seed);

        // static, so the addresses stay valid across calls and are the same for all three seeds.
        static int objects[300];
        std::vector<int*> pointers;
        for (int& object : objects)
            pointers.push_back(&object);
        CheckAgainstReference(pointers, seed);
    }
}

TEST(FlatHashMap, FreeSlotKeyIsNeitherStoredNorFoundAndClearEmpties)
{
    MO::FlatHashMap<int, int> byIndex;
    // operator[] rejects INT_MIN with invalid_argument, and count then reports it absent.
    EXPECT_THROW(byIndex[INT_MIN], std::invalid_argument);
    EXPECT_EQ(byIndex.count(INT_MIN), 0u);
    EXPECT_THROW(byIndex.at(5), std::out_of_range);
    byIndex[5] = 50;
    EXPECT_EQ(byIndex.at(5), 50);
    EXPECT_EQ(byIndex[6], 0) << "a new entry is value-initialised";
    byIndex.clear();
    EXPECT_TRUE(byIndex.empty());
    EXPECT_EQ(byIndex.find(5), byIndex.end());

    MO::FlatHashMap<int*, int> byPointer;
    // nullptr is the pointer map's refused key: find reports it absent, and inserting it throws.
    EXPECT_EQ(byPointer.find(nullptr), byPointer.end());
    EXPECT_THROW(byPointer[nullptr], std::invalid_argument);
}

}  // namespace
