// The simplifier itself, without the adapter's frame, on coordinates whose products underflow or
// overflow: around 1e-100 every triangle of a sphere looks flat and every flip acts on nonsense,
// around 1e300 the quadrics hold infinities. The run must still end with a well-formed mesh: a
// flip that would take its quadrilateral from a missing or inconsistent neighbour once followed a
// dangling link and crashed.

#include <gtest/gtest.h>

#include <string>

#include "N2TestSupport.h"

namespace n2test {
namespace {

TEST(N2ExtremeCoordinates, SphereAtAnyScaleEndsWellFormedAndClosed)
{
    const mstest::IndexedMesh sphere = mstest::MakeSphere(12, 24);
    const int target = static_cast<int>(sphere.triangles.size()) / 2;
    for (double scale : {1e-310, 1e-300, 1e-160, 1e-150, 1e-120, 1e-100, 1e200, 1e300}) {
        for (int mode : {1, 2, 4}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " mode " + std::to_string(mode));
            const mstest::IndexedMesh input =
                mstest::Transformed(sphere, scale, MO::Vec4{0.0, 0.0, 0.0, 1.0});
            RunResult run = SimplifyCopy(input, target, mode);
            EXPECT_EQ(run.status, 1);
            MO::MeshAbstract& mesh = *run.mesh->mesh;
            EXPECT_EQ(mstest::Describe(MeshProblems(mesh)), "");
            EXPECT_EQ(mstest::Describe(mstest::CheckClosedManifold(mesh)), "");
            EXPECT_GE(run.mesh->Tris(), 4);
        }
    }
}

}  // namespace
}  // namespace n2test
