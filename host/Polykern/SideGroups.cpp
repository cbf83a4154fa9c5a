/*
 * Groups sides by their lower vertex into fixed buckets sized by the constructor's counts, and
 * chains each group's sides through next_ with first_ and last_, so Add costs one scan of a single
 * bucket.
 */
#include "Polykern/SideGroups.h"

#include <stdexcept>

namespace polykern_detail {

SideGroups::SideGroups(const std::vector<int>& lowerCounts)
    : begin_(lowerCounts.size() + 1, 0), used_(lowerCounts.size(), 0) {
    // Prefix sums place the buckets: lowerCounts {2, 0, 3} gives begin_ {0, 2, 2, 5} and five
    // entries.
    std::size_t total = 0;
    for (std::size_t v = 0; v < lowerCounts.size(); ++v) {
        begin_[v] = total;
        total += static_cast<std::size_t>(lowerCounts[v]);
    }
    begin_[lowerCounts.size()] = total;
    entries_.resize(total);
    next_.reserve(total);
    first_.reserve(total / 2 + 1);
    last_.reserve(total / 2 + 1);
}

int SideGroups::Add(int vertexA, int vertexB) {
    const int lower = vertexA < vertexB ? vertexA : vertexB;
    const int upper = vertexA < vertexB ? vertexB : vertexA;
    const auto v = static_cast<std::size_t>(lower);
    const int side = static_cast<int>(next_.size());
    next_.push_back(-1);

    Entry* bucket = entries_.data() + begin_[v];
    const int used = used_[v];
    for (int i = 0; i < used; ++i) {
        if (bucket[i].upper == upper) {
            const auto group = static_cast<std::size_t>(bucket[i].group);
            // Links the new side after the group's current last side, keeping each group's sides
            // in Add order.
            next_[static_cast<std::size_t>(last_[group])] = side;
            last_[group] = side;
            return bucket[i].group;
        }
    }
    // The bucket is full, so more sides had this lower vertex than lowerCounts said.
    if (begin_[v] + static_cast<std::size_t>(used) >= begin_[v + 1]) {
        throw std::logic_error("SideGroups: more sides than counted for a vertex");
    }
    const int group = static_cast<int>(first_.size());
    bucket[used] = {upper, group};
    ++used_[v];
    first_.push_back(side);
    last_.push_back(side);
    return group;
}

}  // namespace polykern_detail
