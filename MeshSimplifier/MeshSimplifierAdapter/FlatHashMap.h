#pragma once
// A hash map in one array (open addressing, linear probing, deletion by shifting back), for the
// conversions' look-ups by host vertex, host facet and triangle index.
//
// The conversions fill a map with one entry per vertex or facet and only look it up by key, so
// its answers are those of any map. Node-based maps cost a heap node per entry, and the heap
// keeps those pages after the map is cleared; one array is given back whole. Walking the map
// visits the entries in an unspecified order.
//
// Keys are pointers or integers. One key value marks a free slot and cannot be stored: null for
// pointers, the smallest value for integers; looking it up finds nothing.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace MO {

template <typename Key, typename Value>
class FlatHashMap {
    static_assert(std::is_pointer_v<Key> || std::is_integral_v<Key>,
                  "keys are pointers or integers");

public:
    struct Entry {
        Key first = FreeKey();
        Value second{};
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
            while (slot_ != end_ && slot_->first == FreeKey())
                ++slot_;
        }
        E* slot_;
        E* end_;
    };
    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;

    iterator begin() { return iterator(First(), Last()); }
    iterator end() { return iterator(Last(), Last()); }
    const_iterator begin() const { return const_iterator(First(), Last()); }
    const_iterator end() const { return const_iterator(Last(), Last()); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Makes room for count entries without growing again.
    void reserve(std::size_t count)
    {
        if (SlotsFor(count) > slots_.size())
            Rehash(SlotsFor(count));
    }

    // The value of key, inserted value-initialised if absent. Throws std::invalid_argument for
    // the free-slot key.
    Value& operator[](Key key)
    {
        if (key == FreeKey())
            throw std::invalid_argument("FlatHashMap: this key marks free slots");
        if (SlotsFor(size_ + 1) > slots_.size())
            Rehash(SlotsFor(size_ + 1));
        Entry& slot = slots_[Probe(key)];
        if (slot.first == FreeKey()) {
            slot.first = key;
            slot.second = Value{};
            ++size_;
        }
        return slot.second;
    }

    iterator find(Key key) { return iterator(First() + Find(key), Last()); }
    const_iterator find(Key key) const { return const_iterator(First() + Find(key), Last()); }
    std::size_t count(Key key) const { return Find(key) != slots_.size() ? 1 : 0; }

    Value& at(Key key)
    {
        const std::size_t i = Find(key);
        if (i == slots_.size())
            throw std::out_of_range("FlatHashMap::at: no such key");
        return slots_[i].second;
    }
    const Value& at(Key key) const
    {
        const std::size_t i = Find(key);
        if (i == slots_.size())
            throw std::out_of_range("FlatHashMap::at: no such key");
        return slots_[i].second;
    }

    // Erases the entry for key, if any; returns how many were erased (0 or 1).
    std::size_t erase(Key key)
    {
        std::size_t hole = Find(key);
        if (hole == slots_.size())
            return 0;
        const std::size_t mask = slots_.size() - 1;
        // Shift back every later entry of the run whose home does not lie between the hole and
        // it, so that no probe sequence is broken by the freed slot.
        for (std::size_t i = (hole + 1) & mask; slots_[i].first != FreeKey(); i = (i + 1) & mask) {
            const std::size_t home = Home(slots_[i].first);
            const bool reachable =
                hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (reachable)
                continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = Entry();
        --size_;
        return 1;
    }

    // Forgets every entry and gives the array back.
    void clear()
    {
        std::vector<Entry>().swap(slots_);
        size_ = 0;
    }

private:
    static constexpr Key FreeKey()
    {
        if constexpr (std::is_pointer_v<Key>)
            return nullptr;
        else
            return std::numeric_limits<Key>::min();
    }

    // At most three quarters full, in a power of two of slots.
    static std::size_t SlotsFor(std::size_t count)
    {
        std::size_t slots = 16;
        while (slots / 4 * 3 < count)
            slots *= 2;
        return slots;
    }

    std::size_t Home(Key key) const
    {
        std::uint64_t h;
        if constexpr (std::is_pointer_v<Key>)
            h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        else
            h = static_cast<std::uint64_t>(key);
        // Host objects come from pools and indices are consecutive: mix the bits well.
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }

    // The slot holding key, or the free slot where the probe for key ends. The table must not be
    // empty.
    std::size_t Probe(Key key) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Home(key);
        while (slots_[i].first != FreeKey() && slots_[i].first != key)
            i = (i + 1) & mask;
        return i;
    }

    // The slot holding key, or slots_.size() when there is none.
    std::size_t Find(Key key) const
    {
        if (slots_.empty() || key == FreeKey())
            return slots_.size();
        const std::size_t i = Probe(key);
        return slots_[i].first == FreeKey() ? slots_.size() : i;
    }

    void Rehash(std::size_t slotCount)
    {
        std::vector<Entry> old(slotCount);
        old.swap(slots_);
        for (const Entry& entry : old)
            if (entry.first != FreeKey())
                slots_[Probe(entry.first)] = entry;
    }

    Entry* First() { return slots_.data(); }
    Entry* Last() { return slots_.data() + slots_.size(); }
    const Entry* First() const { return slots_.data(); }
    const Entry* Last() const { return slots_.data() + slots_.size(); }

    std::vector<Entry> slots_;
    std::size_t size_ = 0;
};

}  // namespace MO
