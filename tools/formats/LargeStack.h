#pragma once
// Runs a piece of work on a thread of its own with a large stack. Assimp's importers walk
// nested structures (Collada and FBX node trees, for instance) recursively; a file that nests
// deeply would overflow a normal thread's 8 MiB stack and crash the program. The stack is
// reserved address space: only the part the work uses takes memory.

#include <functional>

constexpr std::size_t kLargeStackBytes = std::size_t{1} << 30;

// Runs work to its end on a thread with a kLargeStackBytes stack (on this thread when no such
// thread can be made) and returns after it. Exceptions thrown by work are passed on.
void RunWithLargeStack(const std::function<void()>& work);
