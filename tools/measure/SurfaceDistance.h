#pragma once
// How far apart two triangle surfaces are: the one-sided distances from each to the other and
// the symmetric Hausdorff distance, measured from surface samples to the true nearest point of
// the other surface, through Embree's bounding-volume hierarchy (rtcPointQuery).
//
// Each direction takes area-weighted samples of its source surface (stratified along the
// surface's cumulative area, so that every triangle gets its share, and placed inside the
// triangle by a hash of a fixed seed and the sample's number) plus every vertex. The maximum
// is over all of them; the mean and the root mean square are over the area-weighted samples
// only, so they estimate the surface averages. The sample points and the figures depend only
// on the meshes, the sample count and the seed, not on the thread count.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "PolygonMesh.h"

class G3Surface;

// A compact triangle mesh for measuring and for the report page: float positions relative to
// an origin (the centre of the input's bounding box, so that floats keep the detail of models
// far from zero) and multiplied by a power of two (1 for meshes near unit size; for a mesh
// 1e-100 or 1e300 across, what brings it to unit size, so that floats neither underflow nor
// overflow), three vertex indices per triangle.
struct CompactMesh {
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    double scale = 1.0;                    // a power of two: stored = (position - origin) * scale
    std::vector<float> positions;          // x, y, z per vertex, stored
    std::vector<std::uint32_t> triangles;  // three vertex indices per triangle

    std::size_t VertexCount() const { return positions.size() / 3; }
    std::size_t TriangleCount() const { return triangles.size() / 3; }
    // The length of the diagonal of the bounding box of the vertices, in model units.
    double BoundingDiagonal() const;
};

// The scale of a CompactMesh whose bounding box has this half extent (half its longest side):
// 1 from 2^-32 to 2^32, else the power of two that brings the half extent to [0.5, 1).
double CompactScaleFor(double halfExtent);

// The triangles of a host surface (after the simplifier has triangulated it), relative to the
// centre of their own bounding box and scaled for their size. Vertices no triangle uses are left
// out.
CompactMesh CompactMeshFromSurface(const G3Surface& surface);
// A polygon mesh's faces, split into triangle fans, relative to the centre of its bounding box
// and scaled for its size, as CompactMeshFromSurface places a surface.
CompactMesh CompactMeshFromPolygons(const PolygonMesh& mesh);
// A polygon mesh's faces, split into triangle fans, in the frame (origin and scale) of another
// compact mesh, so that the two can be measured against each other.
CompactMesh CompactMeshFromPolygons(const PolygonMesh& mesh, const CompactMesh& frameOf);

struct OneSidedDistance {
    double max = 0.0;   // over the area samples and the vertices
    double mean = 0.0;  // over the area samples
    double rms = 0.0;   // over the area samples
    long long areaSamples = 0;
    long long vertexSamples = 0;
};

struct SurfaceDistanceOptions {
    long long samples = 0;  // area samples per direction; 0: DefaultSampleCount
    std::uint64_t seed = 0x5eed0fe5ULL;
    int threads = 0;           // 0: the machine's cores
    bool perTriangle = false;  // fill SurfaceDistance::toTriangles
    // When set, read between chunks of samples: once true, the measurement stops and says so.
    const std::atomic<bool>* cancel = nullptr;
};

struct SurfaceDistance {
    std::string error;        // empty when measured
    bool cancelled = false;   // stopped through the options' cancel flag (error says so)
    OneSidedDistance fromTo;  // from the first surface to the second
    OneSidedDistance toFrom;  // from the second surface to the first
    double hausdorff = 0.0;   // max(fromTo.max, toFrom.max)
    double diagonal = 0.0;    // the first surface's bounding-box diagonal
    // With perTriangle: per triangle of the second surface, the largest distance measured on
    // it in either direction: its own samples and corners to the first surface, and the samples
    // of the first surface whose nearest point lies on it. In the meshes' stored units (model
    // units times their scale), as floats hold them.
    std::vector<float> toTriangles;
};

// The default number of area samples per direction for a pair whose larger mesh has this many
// triangles: 20 per triangle, at least 100,000 and at most 1,000,000.
long long DefaultSampleCount(long long triangles);

// Measures from `from` to `to` and back; the figures are in model units. Both meshes must share
// one origin and scale and have at least one triangle each; otherwise, or when Embree fails,
// error says why.
SurfaceDistance MeasureSurfaceDistance(const CompactMesh& from, const CompactMesh& to,
                                       const SurfaceDistanceOptions& options);
