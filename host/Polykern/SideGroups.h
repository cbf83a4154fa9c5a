#pragma once
// Grouping of facet sides by undirected side, in order of first appearance. Internal to the
// geometry library (not part of Polykern.h); G3Surface::Update builds its edges from it.

#include <cstddef>
#include <vector>

namespace polykern_detail {

// Sides are numbered 0, 1, 2, ... in the order of Add, each given by the positions of its two
// vertices (either order; equal for a degenerate side). Groups are numbered in the order in
// which their first side was added, and each group lists its sides in the order of Add.
//
// Sides are bucketed by their lower vertex (a counting sort over the vertices, so memory is a
// few words per side and per vertex, with no heap block per group); the few sides of one vertex
// are searched in turn. May throw std::bad_alloc.
class SideGroups {
public:
    // lowerCounts[v]: how many of the sides to come have v as their lower vertex position.
    explicit SideGroups(const std::vector<int>& lowerCounts);

    // Adds the next side; returns its group.
    int Add(int vertexA, int vertexB);

    int GroupCount() const { return static_cast<int>(first_.size()); }
    // The group's first side, and the side after side in its group (-1 after the last).
    int First(int group) const { return first_[static_cast<std::size_t>(group)]; }
    int Next(int side) const { return next_[static_cast<std::size_t>(side)]; }

private:
    struct Entry {
        int upper;
        int group;
    };

    std::vector<std::size_t> begin_;  // per vertex: where its bucket starts in entries_
    std::vector<int> used_;           // per vertex: entries filled in its bucket
    std::vector<Entry> entries_;
    std::vector<int> first_;
    std::vector<int> last_;
    std::vector<int> next_;
};

}  // namespace polykern_detail
