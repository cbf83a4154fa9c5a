/*
 * Keeps GObj pointers in a vector in insertion order, with positions as indices; out-of-range
 * reads and writes return null or false instead of failing.
 */
#include "ovHeap/GArrayCollection.h"

#include <algorithm>

GArrayCollection::~GArrayCollection() = default;

int GArrayCollection::GetCount() const {
    return static_cast<int>(entries_.size());
}

GObj* GArrayCollection::get(int position) const {
    if (position < 0 || position >= GetCount()) {
        return nullptr;
    }
    return entries_[static_cast<std::size_t>(position)];
}

int GArrayCollection::Add(GObj* obj) {
    entries_.push_back(obj);
    return static_cast<int>(entries_.size()) - 1;
}

bool GArrayCollection::SetAt(int position, GObj* obj) {
    if (position < 0 || position >= GetCount()) {
        return false;
    }
    entries_[static_cast<std::size_t>(position)] = obj;
    return true;
}

int GArrayCollection::Find(const GObj* obj) const {
    // A linear scan from position 0, so among duplicate entries the first one wins.
    const auto it = std::find(entries_.begin(), entries_.end(), obj);
    return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

int GArrayCollection::GetNonNullCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const GObj* o) { return o != nullptr; }));
}

// clear keeps the vector's capacity, so room made by Reserve survives.
void GArrayCollection::Clear() {
    entries_.clear();
}

void GArrayCollection::Reserve(int count) {
    // Zero or negative counts change nothing.
    if (count > 0) {
        entries_.reserve(static_cast<std::size_t>(count));
    }
}
