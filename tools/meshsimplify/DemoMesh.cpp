#include "DemoMesh.h"

#include <cmath>

namespace {

constexpr int kRingSegments = 250;    // quads from the inner to the outer circle
constexpr int kAroundSegments = 400;  // quads around the ring; a multiple of 4 (ridges)
constexpr double kInnerRadius = 0.35;
constexpr double kOuterRadius = 1.0;
// Shapes are made on the unit ring and written at this scale: a ring 200 units across, whose
// triangles are large enough for the simplifier's area thresholds (planes of a doubled area
// below 1e-6 count for nothing), so the border constraints of "keep" take effect.
constexpr double kScale = 100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kGrooveRing = 125;      // the groove's bottom runs along this ring of vertices
constexpr int kGrooveHalfWidth = 40;  // its rims are this many rings away, also on grid lines

double Height(double r, double theta, double grooveCentre, double grooveHalfWidth)
{
    const double x = r * std::cos(theta);
    const double y = r * std::sin(theta);
    double z = 0.12 * r * std::sin(3.0 * theta);
    const double dx = x - 0.55;
    const double dy = y - 0.15;
    z += 0.15 * std::exp(-(dx * dx + dy * dy) / 0.02);
    const double groove = 1.0 - std::abs(r - grooveCentre) / grooveHalfWidth;
    if (groove > 0.0)
        z -= 0.08 * groove;
    z += 0.05 * std::abs(std::sin(2.0 * theta));
    return z;
}

}  // namespace

PolygonMesh BuildDemoMesh()
{
    PolygonMesh mesh;
    const double step = (kOuterRadius - kInnerRadius) / kRingSegments;
    const double grooveCentre = kInnerRadius + kGrooveRing * step;
    const double grooveHalfWidth = kGrooveHalfWidth * step;

    mesh.positions.reserve(static_cast<std::size_t>((kRingSegments + 1) * kAroundSegments));
    for (int i = 0; i <= kRingSegments; ++i) {
        const double r = kInnerRadius + i * step;
        for (int j = 0; j < kAroundSegments; ++j) {
            const double theta = 2.0 * kPi * j / kAroundSegments;
            mesh.positions.push_back({kScale * r * std::cos(theta), kScale * r * std::sin(theta),
                                      kScale * Height(r, theta, grooveCentre, grooveHalfWidth)});
        }
    }

    G3ExData surface;
    surface.materialId = 0;
    surface.rgba = 0xB4B4BEFFu;
    surface.name = "surface";
    G3ExData groove;
    groove.materialId = 1;
    groove.rgba = 0xC8503CFFu;
    groove.name = "groove";
    mesh.materials = {surface, groove};

    auto at = [](int i, int j) { return i * kAroundSegments + j % kAroundSegments; };
    for (int i = 0; i < kRingSegments; ++i) {
        const bool inGroove =
            i >= kGrooveRing - kGrooveHalfWidth && i < kGrooveRing + kGrooveHalfWidth;
        for (int j = 0; j < kAroundSegments; ++j) {
            // Counter-clockwise seen from +z: outward, then around.
            const int quad[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            mesh.AddFace(quad, 4, inGroove ? 1 : 0);
        }
    }
    return mesh;
}
