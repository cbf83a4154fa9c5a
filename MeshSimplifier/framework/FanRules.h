#pragma once
// The rules both simplifier families apply to the fan of triangles around a vertex after a
// tentative contraction, so that a contraction never leaves the surface non-manifold.
//
// Both work on any triangle class with a `vertices[3]` corner array and the dual graph's
// `adjacent[3]` links (side k joins corners k and k + 1), and both cost O(k log k) for a fan of k
// triangles, however large: sorting brings together what a quadratic search would look for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace MO {

// One triangle's use of a side, the side's two corners in address order.
struct FanSideUse {
    const VertexAbstract* p;
    const VertexAbstract* q;
    bool open;  // the triangle has no neighbour across the side
};

// A corner other than the centre, used by the fan's triangle number `tri`.
using FanCornerUse = std::pair<const VertexAbstract*, std::uint32_t>;

// False when some side is used by more than two triangles, or by exactly two that both see a
// border across it: gluing two open border sides would close the surface up there (a notch, a
// hole, a whole border loop) while neither triangle had a neighbour across the side. Sorts uses.
bool SideUsesStayManifold(std::vector<FanSideUse>& uses);

// True when the triangles numbered 0 to triCount - 1 form one fan: any two are joined by a chain
// of triangles in which neighbours share a corner other than the centre, that is, a side through
// the centre. Sorts uses.
bool CornerUsesFormOneFan(std::vector<FanCornerUse>& uses, std::size_t triCount);

// The side rule above for the triangles of a fan.
template <class Tri>
bool FanSidesStayManifold(const TriList& tris)
{
    thread_local std::vector<FanSideUse> uses;
    uses.clear();
    for (TriAbstract* abstractTri : tris) {
        const Tri* t = static_cast<const Tri*>(abstractTri);
        for (int k = 0; k < 3; ++k) {
            const VertexAbstract* p = t->vertices[k];
            const VertexAbstract* q = t->vertices[(k + 1) % 3];
            if (std::less<const VertexAbstract*>()(q, p))
                std::swap(p, q);
            uses.push_back(FanSideUse{p, q, t->adjacent[k] == nullptr});
        }
    }
    return SideUsesStayManifold(uses);
}

// True when the triangles around centre, leaving out `without` (may be null), form one fan. Two
// fans meeting only at the centre (a bow-tie) make it non-manifold although every side is used
// at most twice.
template <class Tri>
bool IsSingleFan(const VertexAbstract* centre, const TriList& tris,
                 const TriAbstract* without = nullptr)
{
    thread_local std::vector<FanCornerUse> uses;
    uses.clear();
    std::uint32_t count = 0;
    for (TriAbstract* t : tris) {
        if (t == without)
            continue;
        for (const VertexAbstract* corner : static_cast<const Tri*>(t)->vertices)
            if (corner != centre)
                uses.emplace_back(corner, count);
        ++count;
    }
    return CornerUsesFormOneFan(uses, count);
}

}  // namespace MO
