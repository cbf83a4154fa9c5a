// Thousands of copies of one triangle on a surface: every copy stays (its corners are locked at
// the defect), the rest of the surface is simplified, and the status says the input had defects.
// The copies once made the run quadratic in their number (each refused pair and each edge of
// the copies walked lists as long as the copies); bench/SimplifierBenchmark times it.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "HostSurfaces.h"
#include "MeshBuilder.h"
#include "MeshFixtures.h"
#include "MeshInvariants.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "n2/MeshSimplifier_n2Factory.h"

namespace {

using mstest::IndexedMesh;

TEST(CopiesOfOneTriangle, EveryCopyStaysAndTheRestIsSimplified)
{
    const IndexedMesh grid = mstest::MakeWavyGrid(12, 12);
    const std::array<int, 3> copied = grid.triangles.front();
    for (int copies : {1, 2, 300}) {
        for (int type : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(copies) + " copies, type " + std::to_string(type));
            IndexedMesh input = grid;
            input.triangles.insert(input.triangles.end(), std::size_t(copies), copied);
            auto surface = mstest::MakeSurface(input);
            int status = -1;
            const int target = static_cast<int>(grid.triangles.size()) / 2 + copies;
            std::unique_ptr<G3Surface> result(
                QSlimSimplifierAdapter(surface.get(), type, &status, target, 0.0, 0, 0, nullptr));
            ASSERT_TRUE(result);
            EXPECT_EQ(status, 2);
            const IndexedMesh out = mstest::SurfaceToIndexed(*result);

            // The copies, found by their corner positions.
            auto position = [](const IndexedMesh& m, int i) {
                const MO::Vec4& p = m.positions[std::size_t(i)];
                return std::make_tuple(p.x, p.y, p.z);
            };
            std::set<std::tuple<double, double, double>> corners;
            for (int k : copied)
                corners.insert(position(input, k));
            int kept = 0;
            for (const auto& t : out.triangles) {
                std::set<std::tuple<double, double, double>> these;
                for (int k : t)
                    these.insert(position(out, k));
                kept += these == corners ? 1 : 0;
            }
            EXPECT_EQ(kept, copies + 1);
            EXPECT_LE(static_cast<int>(out.triangles.size()), target);

            MO::MeshSimplifier_n2Factory factory;
            MO::List edges;
            std::unique_ptr<MO::MeshAbstract> mesh = mstest::BuildMesh(out, factory, edges);
            EXPECT_EQ(mstest::Describe(mstest::CheckMeshInvariants(*mesh)), "");
        }
    }
}

}  // namespace
