#pragma once
// An indexed array of GObj pointers, the host's collection of a surface's vertices, facets or
// edges.
//
// Entries may be null (a removed object leaves its position behind), and positions count null
// entries: walk by position from 0 while below GetCount() and skip nulls.
//
// Ownership: none. The collection never deletes the objects it holds; whoever fills it (for
// example a surface) owns them. Not safe for concurrent use.

#include <vector>

#include "ovHeap/GObj.h"

class GArrayCollection {
public:
    GArrayCollection() = default;
    virtual ~GArrayCollection();
    GArrayCollection(const GArrayCollection&) = delete;
    GArrayCollection& operator=(const GArrayCollection&) = delete;

    // Number of positions, null entries included.
    virtual int GetCount() const;
    // The entry at position; null for a null entry and for a position outside [0, GetCount()).
    GObj* get(int position) const;

    // Appends obj (null allowed) and returns its position.
    int Add(GObj* obj);
    // Replaces the entry at position (null leaves a hole). False, changing nothing, when the
    // position is outside [0, GetCount()).
    bool SetAt(int position, GObj* obj);
    // Position of the first entry equal to obj, or -1. Null finds the first null entry.
    int Find(const GObj* obj) const;
    // Number of entries that are not null.
    int GetNonNullCount() const;
    // Forgets every entry (deleting none); keeps the reserved room.
    void Clear();
    // Makes room for count entries, so that adding up to count entries after Clear cannot
    // fail. May throw std::bad_alloc.
    void Reserve(int count);

private:
    std::vector<GObj*> entries_;
};
