#pragma once
// The root object class belongs to the geometry library's interface but is defined in the
// pool-heap library, which holds the collection of GObj pointers; include it from here.
#include "ovHeap/GObj.h"
