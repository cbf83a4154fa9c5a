#pragma once
// The block driver's call of the library's entry point: a PolygonMesh in, a PolygonMesh out.
// Every setting of the call travels in EntryPointCall, so that a setting the entry point gains
// later reaches both passes at once. (The single calls of the program and the Python module call
// the entry point themselves: they free the input once its surface is built, time the call
// alone, and the program keeps the triangulated surface for its measurement.)

#include "PolygonMesh.h"
#include "SimplifyTarget.h"

class SimplifierProgress;

struct EntryPointCall {
    int qslimType = 2;  // 1 free, 2 keep, 4 lock
    int quality = 0;    // QSLIM_QUALITY_STANDARD or QSLIM_QUALITY_BEST
    EntryPointTarget target;
    double percent = 50.0;  // read only in the percentage mode
};

// Vertex numbering of the result: in the result surface's vertex order (the order the library
// keeps its surviving vertices in, which is their input order), or by first use by a facet.
enum class ResultVertexOrder { FirstUse, Surface };

struct CallOutcome {
    int status = 0;      // the entry point's status word
    bool built = false;  // a result surface came back
    PolygonMesh out;     // the result, when built
};

// Builds a host surface of mesh (which must have passed CheckAndCleanMesh), calls the entry point
// and converts the result back. Throws what the host or the library throws (std::bad_alloc).
CallOutcome CallEntryPoint(const PolygonMesh& mesh, const EntryPointCall& call,
                           SimplifierProgress* progress, ResultVertexOrder order);
