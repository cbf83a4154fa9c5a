#pragma once
// What every mesh reader gives back.

#include <string>

#include "PolygonMesh.h"

struct ReadResult {
    PolygonMesh mesh;
    std::string error;    // one line naming the problem in the file's terms, worded to follow
                          // "is not a readable mesh: "; empty on success
    std::string warning;  // something was ignored; empty when nothing was
};
