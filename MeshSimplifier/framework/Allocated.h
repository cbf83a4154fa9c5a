#pragma once
// Pooled elements come from pools that give null, constructing nothing, when they have no block
// left. Where the code cannot go on without the element, that null becomes std::bad_alloc here,
// so that the entry point's clean-up releases everything made so far and the caller sees the
// failure, instead of the null being used.

#include <new>

namespace MO {

// element itself; std::bad_alloc when it is null.
template <class T>
T* Allocated(T* element)
{
    if (!element)
        throw std::bad_alloc();
    return element;
}

}  // namespace MO
