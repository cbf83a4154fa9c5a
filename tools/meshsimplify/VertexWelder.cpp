/*
 * Merges vertices whose coordinates have identical float bits, with -0 counted as +0, into one
 * index. A hash map from the bit triple to the first index holds this. Positions containing NaN
 * are never merged.
 */
#include "VertexWelder.h"

#include <cmath>
#include <cstring>

namespace {

std::uint32_t BitsOf(float value)
{
    if (value == 0.0f)
        value = 0.0f;  // folds -0 into +0
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

std::size_t VertexWelder::KeyHash::operator()(const std::array<std::uint32_t, 3>& k) const noexcept
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t part : k) {
        h ^= part;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

int VertexWelder::Add(float x, float y, float z)
{
    const int next = static_cast<int>(positions_.size());
    // NaN compares unequal even to itself, so each NaN position gets a fresh index and no map
    // entry.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        positions_.push_back({x, y, z});
        return next;
    }
    auto [it, added] = index_.try_emplace({BitsOf(x), BitsOf(y), BitsOf(z)}, next);
    if (added)
        positions_.push_back({x, y, z});
    return it->second;
}
