#pragma once
// A hash map in one array (open addressing, linear probing, deletion by shifting back): the
// n2 pair index and the conversions' look-ups by host vertex, host facet and triangle index.
//
// Those maps are only looked up by key, so their answers are those of any map. Node-based maps
// cost a heap node per entry and a cache miss per step, and the heap keeps those pages after the
// map is cleared; one array is probed in place and given back whole. Walking the map visits the
// entries in an unspecified order.
//
// Traits say how keys hash, which key value marks a free slot (it cannot be stored, and looking
// it up finds nothing) and how full the table may get. FlatHashKey serves pointers (null marks a
// free slot) and integers (the smallest value does).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace MO {

template <typename K>
struct FlatHashKey {
    static_assert(std::is_pointer_v<K> || std::is_integral_v<K>, "keys are pointers or integers");

    static constexpr K Free()
    {
        if constexpr (std::is_pointer_v<K>)
            return nullptr;
        else
            return std::numeric_limits<K>::min();
    }
    static std::uint64_t Hash(K key)
    {
        std::uint64_t h;
        if constexpr (std::is_pointer_v<K>)
            h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        else
            h = static_cast<std::uint64_t>(key);
        // Host objects come from pools and indices are consecutive: mix the bits well.
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return h;
    }
    static constexpr std::size_t kMaxLoadPercent = 75;
};

template <typename K, typename V, typename Traits = FlatHashKey<K>>
class FlatHashMap {
public:
    using Key = K;
    using Value = V;

    struct Entry {
        Key first = Traits::Free();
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
            while (slot_ != end_ && slot_->first == Traits::Free())
                ++slot_;
        }
        E* slot_ = nullptr;
        E* end_ = nullptr;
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

    // Inserts key -> value unless key is present; the iterator names the entry for key. Throws
    // std::invalid_argument for the free-slot key.
    std::pair<iterator, bool> emplace(const Key& key, const Value& value)
    {
        const std::size_t i = Claim(key);
        const bool added = slots_[i].first == Traits::Free();
        if (added) {
            slots_[i].first = key;
            slots_[i].second = value;
            ++size_;
        }
        return {iterator(First() + i, Last()), added};
    }

    // The value of key, inserted value-initialised if absent. Throws std::invalid_argument for
    // the free-slot key.
    Value& operator[](const Key& key) { return emplace(key, Value{}).first->second; }

    iterator find(const Key& key) { return iterator(First() + Find(key), Last()); }
    const_iterator find(const Key& key) const
    {
        return const_iterator(First() + Find(key), Last());
    }
    std::size_t count(const Key& key) const { return Find(key) != slots_.size() ? 1 : 0; }

    Value& at(const Key& key)
    {
        const std::size_t i = Find(key);
        if (i == slots_.size())
            throw std::out_of_range("FlatHashMap::at: no such key");
        return slots_[i].second;
    }
    const Value& at(const Key& key) const
    {
        const std::size_t i = Find(key);
        if (i == slots_.size())
            throw std::out_of_range("FlatHashMap::at: no such key");
        return slots_[i].second;
    }

    // Erases the entry for key, if any; returns how many were erased (0 or 1).
    std::size_t erase(const Key& key)
    {
        std::size_t hole = Find(key);
        if (hole == slots_.size())
            return 0;
        const std::size_t mask = slots_.size() - 1;
        // Shift back every later entry of the run whose home does not lie between the hole and
        // it, so that no probe sequence is broken by the freed slot.
        for (std::size_t i = (hole + 1) & mask; slots_[i].first != Traits::Free();
             i = (i + 1) & mask) {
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
    // A power of two of slots, at most kMaxLoadPercent full.
    static std::size_t SlotsFor(std::size_t count)
    {
        std::size_t slots = 16;
        while (slots * Traits::kMaxLoadPercent / 100 < count)
            slots *= 2;
        return slots;
    }

    std::size_t Home(const Key& key) const
    {
        return static_cast<std::size_t>(Traits::Hash(key)) & (slots_.size() - 1);
    }

    // The slot for key after growing as needed: where it is, or the free slot it would take.
    std::size_t Claim(const Key& key)
    {
        if (key == Traits::Free())
            throw std::invalid_argument("FlatHashMap: this key marks free slots");
        if (slots_.size() * Traits::kMaxLoadPercent / 100 < size_ + 1)
            Rehash(SlotsFor(size_ + 1));
        return Probe(key);
    }

    // The slot holding key, or the free slot where the probe for key ends. The table must not be
    // empty.
    std::size_t Probe(const Key& key) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Home(key);
        while (slots_[i].first != Traits::Free() && slots_[i].first != key)
            i = (i + 1) & mask;
        return i;
    }

    // The slot holding key, or slots_.size() when there is none.
    std::size_t Find(const Key& key) const
    {
        if (slots_.empty() || key == Traits::Free())
            return slots_.size();
        const std::size_t i = Probe(key);
        return slots_[i].first == Traits::Free() ? slots_.size() : i;
    }

    void Rehash(std::size_t slotCount)
    {
        std::vector<Entry> old(slotCount);
        old.swap(slots_);
        for (const Entry& entry : old)
            if (entry.first != Traits::Free())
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
