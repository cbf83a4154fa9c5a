/*
 * Both fan checks work by sorting. Side uses are ordered by their corner pair, so every use of one
 * side lands in a single run, and each run is counted. Corner uses are ordered by corner, so
 * triangles sharing a corner become neighbours, and union-find joins them. The fan is one piece
 * when every triangle ends under a single root. Both functions reorder the caller's vector.
 */
#include "framework/FanRules.h"

#include <algorithm>
#include <functional>

namespace MO {

namespace {

bool SameSide(const FanSideUse& x, const FanSideUse& y)
{
    return x.p == y.p && x.q == y.q;
}

bool SideUseLess(const FanSideUse& x, const FanSideUse& y)
{
    // std::less gives a total order on unrelated pointers, which the built-in < does not promise.
    const std::less<const VertexAbstract*> before;
    if (x.p != y.p)
        return before(x.p, y.p);
    if (x.q != y.q)
        return before(x.q, y.q);
    return x.open < y.open;
}

}  // namespace

bool SideUsesStayManifold(std::vector<FanSideUse>& uses)
{
    // Through a lambda, not the function's address, so that the comparison is inlined.
    std::sort(uses.begin(), uses.end(),
              [](const FanSideUse& x, const FanSideUse& y) { return SideUseLess(x, y); });
    for (std::size_t first = 0; first < uses.size();) {
        std::size_t last = first + 1;
        int openUsers = uses[first].open ? 1 : 0;
        while (last < uses.size() && SameSide(uses[last], uses[first])) {
            openUsers += uses[last].open ? 1 : 0;
            ++last;
        }
        const std::size_t users = last - first;
        // Three uses of one side fail. Two uses fail only when both are open: an open use with a
        // closed one passes, and so does a single use.
        if (users > 2 || (users == 2 && openUsers == 2))
            return false;
        first = last;
    }
    return true;
}

bool CornerUsesFormOneFan(std::vector<FanCornerUse>& uses, std::size_t triCount)
{
    // Zero or one triangle is trivially one fan; returning here also keeps find(0) off an empty
    // root.
    if (triCount < 2)
        return true;
    // Union-find over the triangles: the uses of each corner, once sorted together, join theirs.
    thread_local std::vector<std::uint32_t> root;
    root.resize(triCount);
    for (std::uint32_t i = 0; i < triCount; ++i)
        root[i] = i;
    auto find = [](std::uint32_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    std::sort(uses.begin(), uses.end(), [](const FanCornerUse& x, const FanCornerUse& y) {
        return std::less<const VertexAbstract*>()(x.first, y.first);
    });
    // For triangles 0 (a, b), 1 (b, c) and 2 (d, e), the shared b joins 0 and 1. Triangle 2 keeps
    // its own root, so the result is false, as for a bow-tie.
    for (std::size_t i = 1; i < uses.size(); ++i)
        if (uses[i].first == uses[i - 1].first)
            root[find(uses[i].second)] = find(uses[i - 1].second);
    const std::uint32_t first = find(0);
    for (std::uint32_t i = 1; i < triCount; ++i)
        if (find(i) != first)
            return false;
    return true;
}

}  // namespace MO
