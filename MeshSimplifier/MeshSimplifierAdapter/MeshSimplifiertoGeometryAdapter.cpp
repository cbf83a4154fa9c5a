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
#include "framework/Allocated.h"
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

AbstractFactory* MakeN2Factory()
{
    return new MeshSimplifier_n2Factory();
}

AbstractFactory* MakeN2BestFactory()
{
    return new MeshSimplifier_n2Factory(SimplifierQuality::kBest);
}

// The simplifier's mode for the host's type: 1, 2 or 4 as given; 0 (nothing to run) when the
// surface did not convert or the type is not one of those.
int RunMode(bool converted, int qslimType)
{
    if (!converted)
        return 0;
    switch (qslimType) {
    case 1:
    case 2:
    case 4:
        return qslimType;
    default:
        DEBUG_CHECK(false, "Incorrect QSLIM_TYPE");
        return 0;
    }
}

// The host's steps before conversion: its own update, then triangulation into triangles.
void PrepareSurface(G3Surface* surface, CHECK_LEVEL checkLevel, SimplifierProgress* progress)
{
    if (progress)
        progress->BeforeUpdate();
    surface->Update(checkLevel);
    surface->Triangulate(4, 0);
    if (progress)
        progress->AfterTriangulate();
}

// The simplified mesh as a new host surface in host coordinates, or null when the host refused
// it; healed and updated as the host expects.
std::unique_ptr<G3Surface> BuildSurface(MeshAbstract* mesh, const G3ToMesh& toMesh,
                                        G3Surface* source, const SourceFacetMap& sourceFacets,
                                        SimplifierProgress* progress)
{
    if (progress)
        progress->BeforeBuild();
    MeshToG3 toSurface;
    toSurface.hasFrame = true;
    toSurface.frame = toMesh.frame;
    toSurface.frameSource = source;
    std::unique_ptr<G3Surface> result(toSurface.Convert(mesh, &sourceFacets));
    if (result) {
        if (progress)
            progress->AfterBuild();
        result->HealNormals();
        result->Update(1001);
    }
    return result;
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

G3Surface* SimplifySurface(FactoryMaker makeFactory, G3Surface* surface, int qslimType, int* status,
                           int targetTris, double percent, int percentMode, CHECK_LEVEL checkLevel,
                           SimplifierProgress* progress)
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
    if (qslimType == 0)
        return nullptr;

    // Owned here, released in reverse order whether the run ends normally or by an exception
    // (which then goes on to the caller, the status keeping the value it had).
    std::unique_ptr<AbstractFactory> factory(makeFactory());
    std::unique_ptr<MeshAbstract> mesh(Allocated(factory->CreateMesh()));
    auto commands = std::make_unique<QSLIMMeshSimplifierCommands>(progress, mesh.get());
    std::unique_ptr<MeshSimplifierAbstract> simplifier(factory->CreateSimplifier(commands.get()));
    commands.release();  // the simplifier owns its hook

    PrepareSurface(surface, checkLevel, progress);
    G3ToMesh toMesh;
    const bool converted = toMesh.Convert(surface, mesh.get(), &edges, factory.get(),
                                          &sourceFacets) == G3ToMesh::kConverted;
    const int mode = RunMode(converted, qslimType);
    if (mode == 0)
        return nullptr;

    const int triangleCount = mesh->GetTriList()->count;
    if (percentMode == 1)
        targetTris = TargetFromPercent(triangleCount, percent);
    if (progress)
        progress->BeforeSimplify(triangleCount, targetTris);
    const int simplified = simplifier->Simplify(mesh.get(), &edges, -1.0, targetTris, mode);
    if (progress)
        progress->AfterSimplify();
    if (simplified == 0)
        return nullptr;

    *status = simplified == 2 ? 2 : 1;
    return BuildSurface(mesh.get(), toMesh, surface, sourceFacets, progress).release();
}

}  // namespace MO

extern "C" G3Surface* QSlimSimplifierAdapter(G3Surface* surface, int qslimType, int* status,
                                             int targetTris, double percent, int percentMode,
                                             CHECK_LEVEL checkLevel, SimplifierProgress* progress)
{
    return MO::SimplifySurface(MO::MakeN2Factory, surface, qslimType, status, targetTris, percent,
                               percentMode, checkLevel, progress);
}

extern "C" G3Surface*
QSlimSimplifierAdapterWithSettings(G3Surface* surface, int qslimType, int* status, int targetTris,
                                   double percent, int percentMode, CHECK_LEVEL checkLevel,
                                   SimplifierProgress* progress, const QSlimSettings* settings)
{
    MO::FactoryMaker makeFactory = MO::MakeN2Factory;
    if (settings) {
        // Settings this library cannot read fail before anything is touched.
        const bool known = settings->structSize == static_cast<int>(sizeof(QSlimSettings)) &&
                           (settings->quality == QSLIM_QUALITY_STANDARD ||
                            settings->quality == QSLIM_QUALITY_BEST);
        if (!known) {
            if (status)
                *status = 0;
            return nullptr;
        }
        if (settings->quality == QSLIM_QUALITY_BEST)
            makeFactory = MO::MakeN2BestFactory;
    }
    return MO::SimplifySurface(makeFactory, surface, qslimType, status, targetTris, percent,
                               percentMode, checkLevel, progress);
}
