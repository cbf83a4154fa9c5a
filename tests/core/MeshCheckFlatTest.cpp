// The check before any work refuses a mesh whose faces are all flat (the simplifier would remove
// them all and leave nothing), judging flatness relative to each triangle's size, at any scale.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "MeshCheck.h"

namespace {

// One mesh as raw corner positions and faces of any size, together with whether the check must
// refuse it.
struct FlatCase {
    const char* label;
    std::vector<std::array<double, 3>> positions;
    std::vector<std::vector<int>> faces;
    bool refused;
};

// Lets gtest print a failing parameter by its label rather than by its raw bytes.
void PrintTo(const FlatCase& c, std::ostream* out)
{
    *out << c.label;
}

// Multiplies every coordinate by scale, so the same shape can be checked anywhere from 1e-300 to
// 1e300. Faces get material -1, meaning none.
PolygonMesh MeshOf(const FlatCase& c, double scale)
{
    PolygonMesh mesh;
    for (const auto& p : c.positions)
        mesh.positions.push_back({p[0] * scale, p[1] * scale, p[2] * scale});
    for (const std::vector<int>& face : c.faces)
        mesh.AddFace(face.data(), static_cast<int>(face.size()), -1);
    return mesh;
}

class FlatMeshTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatMeshTest, RefusedOnlyWhenEveryFaceIsFlatAtEveryScale)
{
    const FlatCase& c = GetParam();
    // These scales reach the ends of the double range. With sides near 1e300, squared lengths or
    // cross products overflow; near 1e-300 they underflow to zero. Only a test relative to each
    // triangle's size can give the same answer at every scale.
    for (double scale : {1.0, 1e-300, 1e-150, 1e-100, 1e100, 1e150, 1e300}) {
        PolygonMesh mesh = MeshOf(c, scale);
        const MeshCheckResult result = CheckAndCleanMesh(mesh);
        EXPECT_EQ(!result.error.empty(), c.refused) << "scale " << scale << ": " << result.error;
        // A refusal must name flatness rather than some other complaint.
        if (c.refused) {
            EXPECT_NE(result.error.find("triangles are flat"), std::string::npos) << result.error;
        }
    }
}

// The two slivers have heights 1e-7 and 1e-5 over a base of 1, so they fall on either side of the
// flat bound. A single triangle with area among flat ones is enough to pass, and a quad counts as
// a whole polygon.
INSTANTIATE_TEST_SUITE_P(
    Meshes, FlatMeshTest,
    ::testing::Values(
        FlatCase{"triangles_on_a_line",
                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                 {{0, 1, 2}, {1, 2, 3}},
                 true},
        FlatCase{"corners_at_one_point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}}, true},
        FlatCase{
            "quad_on_a_line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}}, {{0, 1, 2, 3}}, true},
        FlatCase{"sliver_below_the_flat_bound",
                 {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-7, 0}},
                 {{0, 1, 2}},
                 true},
        FlatCase{"one_triangle_with_area_among_flat_ones",
                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
                 {{0, 1, 2}, {0, 1, 3}},
                 false},
        FlatCase{"sliver_above_the_flat_bound",
                 {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-5, 0}},
                 {{0, 1, 2}},
                 false},
        FlatCase{"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, false}),
    [](const ::testing::TestParamInfo<FlatCase>& param) { return std::string(param.param.label); });

}  // namespace
