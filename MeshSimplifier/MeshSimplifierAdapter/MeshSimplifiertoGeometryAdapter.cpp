// The exported entry point, its run sequence and the simplifier's progress hook.

#include <cmath>
#include <limits>
#include <memory>

#include "MeshSimplifierAdapter/DebugCheck.h"
#include "MeshSimplifierAdapter/G3ToMesh.h"
#include "MeshSimplifierAdapter/HostLibraries.h"
#include "MeshSimplifierAdapter/MeshToG3.h"
#include "MeshSimplifierAdapter/QSLIMMeshSimplifierCommands.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "MeshSimplifierAdapter/SurfaceSimplification.h"
#include "n2/MeshSimplifier_n2Factory.h"

bool QSLIMMeshSimplifierCommands::OnStep()
{
    DEBUG_CHECK(mesh != nullptr, "VRV");
    if (!progress || !mesh)
        return true;
    return progress->Step(mesh->GetTriList()->count);
}

namespace MO {

namespace {

// Runs cleanup, swallowing anything it throws: used while another exception is on its way out.
template <typename Cleanup>
void Guarded(Cleanup cleanup) noexcept
{
    try {
        cleanup();
    } catch (...) {
    }
}

AbstractFactory* MakeN2Factory()
{
    return new MeshSimplifier_n2Factory();
}

}  // namespace

int TargetFromPercent(int triangleCount, double percent)
{
    const double target = static_cast<double>(triangleCount) * 0.01 * percent;
    if (std::isnan(target))
        return triangleCount;
    if (target >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (target <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(target);
}

G3Surface* SimplifySurface(FactoryMaker makeFactory, G3Surface* surface, int qslimType,
                           int* status, int targetTris, double percent, int percentMode,
                           CHECK_LEVEL checkLevel, SimplifierProgress* progress)
{
    // Nothing can be done without a surface, and nothing reported without a status word.
    if (!surface || !status) {
        if (status)
            *status = 0;
        return nullptr;
    }

    List edges;
    SourceFacetMap sourceFacets;
    *status = 0;

    DEBUG_CHECK(qslimType != 0, "QSlimSimplify type hadn't been specified");
    if (qslimType == 0) {
        *status = 0;
        return nullptr;
    }

    AbstractFactory* factory = makeFactory();
    MeshAbstract* mesh = nullptr;
    MeshSimplifierAbstract* simplifier = nullptr;
    G3Surface* result = nullptr;
    try {
        mesh = factory->CreateMesh();
        G3ToMesh toMesh;
        simplifier = factory->CreateSimplifier(new QSLIMMeshSimplifierCommands(progress, mesh));
        MeshToG3 toSurface;

        if (progress)
            progress->BeforeUpdate();
        surface->Update(checkLevel);
        surface->Triangulate(4, 0);
        if (progress)
            progress->AfterTriangulate();

        const bool converted =
            toMesh.Convert(surface, mesh, &edges, factory, &sourceFacets) == G3ToMesh::kConverted;
        int mode = 0;
        if (converted) {
            switch (qslimType) {
            case 1:
            case 2:
            case 4:
                mode = qslimType;
                break;
            default:
                DEBUG_CHECK(false, "Incorrect QSLIM_TYPE");
                break;
            }
        }
        if (mode == 0) {
            *status = 0;
        } else {
            const int triangleCount = mesh->GetTriList()->count;
            if (percentMode == 1)
                targetTris = TargetFromPercent(triangleCount, percent);
            if (progress)
                progress->BeforeSimplify(mesh->GetTriList()->count, targetTris);
            const int simplified = simplifier->Simplify(mesh, &edges, -1.0, targetTris, mode);
            if (progress)
                progress->AfterSimplify();

            if (simplified == 0) {
                *status = 0;
            } else {
                *status = 1;
                if (simplified == 2)
                    *status = 2;
                if (progress)
                    progress->BeforeBuild();
                toSurface.hasFrame = true;
                toSurface.frameOrigin = toMesh.frameOrigin;
                toSurface.frameSource = surface;
                result = toSurface.Convert(mesh, &sourceFacets);
                if (result) {
                    if (progress)
                        progress->AfterBuild();
                    result->HealNormals();
                    result->Update(1001);
                }
            }
        }
    } catch (...) {
        Guarded([&] { sourceFacets.clear(); });
        Guarded([&] { delete mesh; });
        Guarded([&] { delete simplifier; });
        Guarded([&] { delete factory; });
        // A surface built before the failure would otherwise be lost with the exception.
        Guarded([&] { delete result; });
        throw;
    }

    sourceFacets.clear();
    delete mesh;
    delete simplifier;
    delete factory;
    return result;
}

}  // namespace MO

extern "C" G3Surface* QSlimSimplifierAdapter(G3Surface* surface, int qslimType, int* status,
                                             int targetTris, double percent, int percentMode,
                                             CHECK_LEVEL checkLevel, SimplifierProgress* progress)
{
    return MO::SimplifySurface(MO::MakeN2Factory, surface, qslimType, status, targetTris, percent,
                               percentMode, checkLevel, progress);
}
