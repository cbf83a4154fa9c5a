// Seeded random runs: random targets and modes on generated meshes, with every invariant
// checked after each run (and, in expensive-check builds, the simplifier's own bookkeeping
// after every step).

#include <gtest/gtest.h>

#include <random>

#include "N2TestSupport.h"

namespace n2test {
namespace {

constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

mstest::IndexedMesh Jittered(mstest::IndexedMesh mesh, std::mt19937& random, double amount)
{
    std::uniform_real_distribution<double> jitter(-amount, amount);
    for (MO::Vec4& p : mesh.positions) {
        p.x += jitter(random);
        p.y += jitter(random);
        p.z += jitter(random);
    }
    return mesh;
}

// Six times the volume enclosed by a closed mesh; positive when its triangles face outwards.
double SignedVolume6(N2Mesh& mesh)
{
    double volume = 0.0;
    for (MO::Tri_n2* t : mesh.Triangles()) {
        const MO::Vec4& a = *t->vertices[0]->GetPosition();
        const MO::Vec4& b = *t->vertices[1]->GetPosition();
        const MO::Vec4& c = *t->vertices[2]->GetPosition();
        volume += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                  a.z * (b.x * c.y - b.y * c.x);
    }
    return volume;
}

// Triangles of a height field whose projection on the xy plane turned over (or has no area).
int CountFoldedOverXY(N2Mesh& mesh)
{
    int folded = 0;
    for (MO::Tri_n2* t : mesh.Triangles()) {
        const MO::Vec4& p0 = *t->vertices[0]->GetPosition();
        const MO::Vec4& p1 = *t->vertices[1]->GetPosition();
        const MO::Vec4& p2 = *t->vertices[2]->GetPosition();
        const double z = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
        if (z <= 0.0)
            ++folded;
    }
    return folded;
}

TEST(N2Stress, RandomTargetsAndModesKeepEveryInvariant)
{
    enum Kind { WavyGrid, FlatGrid, JitteredGrid, Sphere, JitteredTorus, Kinds };
    std::mt19937 random(20240611u);
    const PoolUse before = CurrentPoolUse();
    for (int run = 0; run < 150; ++run) {
        const auto kind = static_cast<Kind>(run % Kinds);
        mstest::IndexedMesh input;
        switch (kind) {
        case WavyGrid:
            input = mstest::MakeWavyGrid(12, 12, 1.0, 0.15);
            break;
        case FlatGrid:
            input = mstest::MakeGrid(10, 10);
            break;
        case JitteredGrid:
            input = Jittered(mstest::MakeGrid(10, 10), random, 0.02);
            break;
        case Sphere:
            input = mstest::MakeSphere(12, 16);
            break;
        case JitteredTorus:
            input = Jittered(mstest::MakeTorus(20, 8), random, 0.03);
            break;
        case Kinds:
            break;
        }
        const bool closed = kind == Sphere || kind == JitteredTorus;
        const int count = static_cast<int>(input.triangles.size());
        // A third of the runs go as far as they can.
        const int target = run % 3 == 0 ? 0 : std::uniform_int_distribution<int>(0, count)(random);
        const int mode =
            std::array<int, 3>{1, 2, 4}[std::uniform_int_distribution<int>(0, 2)(random)];
        SCOPED_TRACE("run " + std::to_string(run) + " kind " + std::to_string(kind) + " target " +
                     std::to_string(target) + " mode " + std::to_string(mode));
        {
            N2Mesh original(input);
            const int euler = mstest::EulerCharacteristic(*original.mesh);
            RunResult result = SimplifyCopy(input, target, mode);
            N2Mesh& out = *result.mesh;
            ASSERT_EQ(result.status, 1);
            ASSERT_GT(out.Tris(), 0);
            const auto problems = MeshProblems(*out.mesh);
            ASSERT_TRUE(problems.empty()) << mstest::Describe(problems);
            EXPECT_EQ(mstest::EulerCharacteristic(*out.mesh), euler);
            if (closed) {
                EXPECT_TRUE(mstest::CheckClosedManifold(*out.mesh).empty())
                    << mstest::Describe(mstest::CheckClosedManifold(*out.mesh));
                EXPECT_GT(SignedVolume6(out), 0.0);
            }
            // Far down, the few triangles left need not surround the centre any more.
            if (kind == Sphere && out.Tris() >= count / 10) {
                EXPECT_EQ(mstest::CountTrianglesFacingInward(*out.mesh, kOrigin), 0);
            }
            if (kind == WavyGrid) {
                EXPECT_EQ(CountFoldedOverXY(out), 0);
            }
        }
        ASSERT_EQ(CurrentPoolUse(), before);
    }
}

}  // namespace
}  // namespace n2test
