#pragma once
// What every mesh reader gives back.

#include <string>

#include "PolygonMesh.h"

struct ReadResult {
    PolygonMesh mesh;
    std::string error;    // one line naming the problem in the file's terms, worded to follow
                          // "is not a readable mesh: "; empty on success
    std::string warning;  // something was ignored; empty when nothing was

    // Adds one thing that was ignored to warning, after a "; " when there is one already.
    void AddWarning(const std::string& part) { warning += (warning.empty() ? "" : "; ") + part; }
};
