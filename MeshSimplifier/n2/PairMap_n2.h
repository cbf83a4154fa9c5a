#pragma once
// The n2 simplifier's index of vertex pairs by their two vertices (vertex0, vertex1), in that
// order. Keys are unique; inserting a key that is present keeps the entry that is there.
//
// An open-addressing hash table (linear probing, deletion by shifting back, so no tombstones):
// one probe sequence in one array instead of a heap node per entry. The map is only looked up by
// key, never walked in order for a result, so its answers are those of an ordered map. Walking
// it (for checks and tests) visits the entries in an unspecified order.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace MO {

class Vertex_n2;
class VertPair_n2;

class PairMap_n2 {
public:
    using Key = std::pair<Vertex_n2*, Vertex_n2*>;

    struct Entry {
        Key first{nullptr, nullptr};  // first.first == null marks a free slot
        VertPair_n2* second = nullptr;
    };

    template <typename E>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<E>;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;

        Iterator(E* slot, E* end) : slot_(slot), end_(end) { SkipFree(); }
        E& operator*() const { return *slot_; }
        E* operator->() const { return slot_; }
        Iterator& operator++()
        {
            ++slot_;
            SkipFree();
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.slot_ != b.slot_; }

    private:
        void SkipFree()
        {
            while (slot_ != end_ && !slot_->first.first)
                ++slot_;
        }
        E* slot_;
        E* end_;
    };
    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;

    iterator begin() { return iterator(Slots(), Slots() + slots_.size()); }
    iterator end() { return iterator(Slots() + slots_.size(), Slots() + slots_.size()); }
    const_iterator begin() const { return const_iterator(Slots(), Slots() + slots_.size()); }
    const_iterator end() const
    {
        return const_iterator(Slots() + slots_.size(), Slots() + slots_.size());
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Makes room for count entries without growing again.
    void reserve(std::size_t count);

    // Inserts key -> value unless key is present; the iterator names the entry for key.
    std::pair<iterator, bool> emplace(const Key& key, VertPair_n2* value);
    iterator find(const Key& key);
    const_iterator find(const Key& key) const;
    std::size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }
    // Erases the entry for key, if any; returns how many were erased (0 or 1).
    std::size_t erase(const Key& key);
    // Forgets every entry; keeps the table's size.
    void clear();

private:
    Entry* Slots() { return slots_.data(); }
    const Entry* Slots() const { return slots_.data(); }
    std::size_t Home(const Key& key) const;
    // The slot holding key, or the free slot where the probe for key ends.
    std::size_t Probe(const Key& key) const;
    void Rehash(std::size_t slotCount);

    std::vector<Entry> slots_;  // a power of two in size, at most half full
    std::size_t size_ = 0;
};

}  // namespace MO
