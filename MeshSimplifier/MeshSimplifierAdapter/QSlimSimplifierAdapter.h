#pragma once
// The library's exported functions: the entry point, and the same with settings.

#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "Polykern/CHECK_LEVEL.h"

class G3Surface;

#if defined(_WIN32)
#if defined(MESHSIMPLIFIER_BUILDING_DLL)
#define MESHSIMPLIFIER_EXPORT __declspec(dllexport)
#elif defined(MESHSIMPLIFIER_STATIC)
// Linked from the static library: called directly, not through a DLL's import table.
#define MESHSIMPLIFIER_EXPORT
#else
#define MESHSIMPLIFIER_EXPORT __declspec(dllimport)
#endif
#else
#define MESHSIMPLIFIER_EXPORT __attribute__((visibility("default")))
#endif

// QSLIM_TYPE values: how open borders are treated.
enum {
    QSLIM_TYPE_FREE = 1,  // border vertices are treated like all others
    QSLIM_TYPE_KEEP = 2,  // border vertices are held near their border lines by constraint planes
    QSLIM_TYPE_LOCK = 4   // as 2, and no pair touching a border vertex is ever contracted
};

// Simplifies `surface` and returns a new surface that the caller owns (release it with delete),
// or null.
//
// surface      the source; it is updated (with checkLevel) and triangulated in place.
// qslimType    1, 2 or 4 (see above). 0 fails at once without touching the surface; any other
//              value fails after the surface was converted.
// status       receives 0 (failed), 1 (simplified) or 2 (simplified, but the input had defects,
//              non-manifold or duplicate edges or duplicate triangles, whose vertices were kept
//              fixed). Written on every path that returns normally.
// targetTris   stop once the surface has no more triangles than this.
// percent      with percentMode 1: the target is (triangle count * 0.01 * percent) truncated
//              toward zero. A result that is not a number keeps the triangle count (nothing is
//              contracted); one outside the int range saturates at the nearest int limit.
// percentMode  exactly 1 selects percent; any other value uses targetTris.
// progress     optional; told where the run stands and may cancel it through Step.
//
// A null surface or a null status returns null at once (writing 0 to a non-null status) and
// calls nothing. Allocation failures inside the run are passed on to the caller as exceptions
// after everything the run created is released.
extern "C" MESHSIMPLIFIER_EXPORT G3Surface*
QSlimSimplifierAdapter(G3Surface* surface, int qslimType, int* status, int targetTris,
                       double percent, int percentMode, CHECK_LEVEL checkLevel,
                       SimplifierProgress* progress);

// Settings of QSlimSimplifierAdapterWithSettings. structSize must be sizeof(QSlimSettings), so
// that a later, longer version of the struct can tell which fields a caller knows.
struct QSlimSettings {
    int structSize;
    int quality;  // QSLIM_QUALITY_STANDARD or QSLIM_QUALITY_BEST
};

// Quality values.
enum {
    QSLIM_QUALITY_STANDARD = 0,  // exactly QSlimSimplifierAdapter's result
    QSLIM_QUALITY_BEST = 1       // closer to the input at the same triangle count, a little slower:
                                 // targets at the quadric's own minimiser where it is well defined
                                 // and near the pair, face planes weighted by triangle area
};

// As QSlimSimplifierAdapter, with settings. A null settings pointer, or quality
// QSLIM_QUALITY_STANDARD, gives exactly QSlimSimplifierAdapter's result. An unknown quality or a
// structSize other than sizeof(QSlimSettings) fails at once: status 0 (when status is not null),
// null returned, the surface untouched.
extern "C" MESHSIMPLIFIER_EXPORT G3Surface*
QSlimSimplifierAdapterWithSettings(G3Surface* surface, int qslimType, int* status, int targetTris,
                                   double percent, int percentMode, CHECK_LEVEL checkLevel,
                                   SimplifierProgress* progress, const QSlimSettings* settings);
