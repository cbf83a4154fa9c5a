// The second family on coordinates whose products underflow or overflow: around 1e-100 every
// triangle looks flat, and a flip once made a triangle repeat a corner. Every step of the run
// keeps a well-formed closed mesh.

#include <gtest/gtest.h>

#include <string>

#include "WithAllTestsHarness.h"

namespace {

using wattest::Built;
using ExtremeCoordinatesTest = wattest::InTempDir;

TEST_F(ExtremeCoordinatesTest, SphereAtAnyScaleEndsWellFormedAndClosed)
{
    const mstest::IndexedMesh sphere = mstest::MakeSphere(8, 12);
    const int target = static_cast<int>(sphere.triangles.size()) / 2;
    for (double scale : {1e-310, 1e-120, 1e300}) {
        for (unsigned mode : {1u, 4u}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " mode " + std::to_string(mode));
            Built b(mstest::Transformed(sphere, scale, MO::Vec4{0.0, 0.0, 0.0, 1.0}));
            EXPECT_EQ(wattest::RunChecked(b, target, mode, nullptr, true), 1);
        }
    }
}

}  // namespace
