#pragma once
// The n2 simplifier's index of vertex pairs by their two vertices (vertex0, vertex1), in that
// order. Keys are unique; inserting a key that is present keeps the entry that is there. A flat
// hash table (see FlatHashMap): the map is only looked up by key, never walked in order for a
// result, so its answers are those of an ordered map.

#include <cstdint>
#include <utility>

#include "framework/FlatHashMap.h"

namespace MO {

class Vertex_n2;
class VertPair_n2;

struct PairMapKey_n2 {
    using Key = std::pair<Vertex_n2*, Vertex_n2*>;

    static constexpr Key Free() { return Key(nullptr, nullptr); }
    static std::uint64_t Hash(const Key& key)
    {
        // Vertices come from a pool, so their addresses share low bits: mix both well.
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.first));
        h = h * 0x9E3779B97F4A7C15ull ^
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.second));
        h *= 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 32;
        return h;
    }
    // Looked up after every contraction: kept at most half full, for short probes.
    static constexpr std::size_t kMaxLoadPercent = 50;
};

using PairMap_n2 = FlatHashMap<PairMapKey_n2::Key, VertPair_n2*, PairMapKey_n2>;

}  // namespace MO
