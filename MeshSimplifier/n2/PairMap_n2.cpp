/*
 * Hash map from an ordered pair of vertex pointers to a VertPair_n2, using open addressing with
 * linear probing. A slot whose key has a null first pointer is empty. The slot count is a power of
 * two and is kept at least twice the size, so every probe reaches an empty slot. Erase shifts
 * later entries back instead of leaving markers.
 */
#include "n2/PairMap_n2.h"

namespace MO {

namespace {

constexpr std::size_t kMinSlots = 16;

// Smallest power of two, at least 16, that is no less than twice count. For count 20: 16 < 40,
// then 32 < 40, so the result is 64.
std::size_t SlotsFor(std::size_t count)
{
    std::size_t slots = kMinSlots;
    while (slots < 2 * count)
        slots *= 2;
    return slots;
}

}  // namespace

std::size_t PairMap_n2::Home(const Key& key) const
{
    // Vertices come from a pool, so their addresses share low bits: mix both well.
    std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.first));
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.second));
    h *= 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    // Masking is a modulo only because the slot count is a power of two.
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

std::size_t PairMap_n2::Probe(const Key& key) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(key);
    // Stops at the key's slot or at the first empty slot of its run, which always exists because
    // at most half the slots are full.
    while (slots_[i].first.first && slots_[i].first != key)
        i = (i + 1) & mask;
    return i;
}

void PairMap_n2::reserve(std::size_t count)
{
    // The table only grows here, never shrinks.
    if (SlotsFor(count) > slots_.size())
        Rehash(SlotsFor(count));
}

void PairMap_n2::Rehash(std::size_t slotCount)
{
    std::vector<Entry> old(slotCount);
    old.swap(slots_);
    size_ = 0;
    for (const Entry& entry : old) {
        if (!entry.first.first)
            continue;
        slots_[Probe(entry.first)] = entry;
        ++size_;
    }
}

std::pair<PairMap_n2::iterator, bool> PairMap_n2::emplace(const Key& key, VertPair_n2* value)
{
    // Grows before inserting so the load stays at most half. With 16 slots and 8 entries, the 9th
    // insert gives 18 > 16 and rehashes to 32 slots. This happens even if the key turns out to be
    // present.
    if (slots_.empty() || 2 * (size_ + 1) > slots_.size())
        Rehash(SlotsFor(size_ + 1));
    const std::size_t i = Probe(key);
    // For a key already present, the stored value is kept and the iterator points at it.
    const bool added = !slots_[i].first.first;
    if (added) {
        slots_[i].first = key;
        slots_[i].second = value;
        ++size_;
    }
    return {iterator(Slots() + i, Slots() + slots_.size()), added};
}

PairMap_n2::iterator PairMap_n2::find(const Key& key)
{
    // A null first pointer marks an empty slot, so such a key can never be found.
    if (slots_.empty() || !key.first)
        return end();
    const std::size_t i = Probe(key);
    return slots_[i].first.first ? iterator(Slots() + i, Slots() + slots_.size()) : end();
}

PairMap_n2::const_iterator PairMap_n2::find(const Key& key) const
{
    if (slots_.empty() || !key.first)
        return end();
    const std::size_t i = Probe(key);
    return slots_[i].first.first ? const_iterator(Slots() + i, Slots() + slots_.size()) : end();
}

std::size_t PairMap_n2::erase(const Key& key)
{
    if (slots_.empty() || !key.first)
        return 0;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = Probe(key);
    if (!slots_[hole].first.first)
        return 0;
    // Shift back every later entry of the run whose home does not lie between the hole and it,
    // so that no probe sequence is broken by the freed slot.
    for (std::size_t i = (hole + 1) & mask; slots_[i].first.first; i = (i + 1) & mask) {
        const std::size_t home = Home(slots_[i].first);
        // An entry stays only if its home lies cyclically after the hole and at or before it. For
        // example, with hole 14, i = 1 and home 15, it stays; with hole 5, i = 8 and home 4, it
        // moves into slot 5.
        const bool reachable = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (reachable)
            continue;
        slots_[hole] = slots_[i];
        hole = i;
    }
    slots_[hole] = Entry();
    --size_;
    return 1;
}

void PairMap_n2::clear()
{
    // The slot count is kept, so later inserts reuse the storage.
    for (Entry& entry : slots_)
        entry = Entry();
    size_ = 0;
}

}  // namespace MO
