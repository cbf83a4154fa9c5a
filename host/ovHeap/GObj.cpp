#include "ovHeap/GObj.h"

// Out of line so that the class's type information has a single home in this library.
GObj::~GObj() = default;
