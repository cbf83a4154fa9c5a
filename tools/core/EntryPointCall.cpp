/*
 * Turns a PolygonMesh into a host surface, runs the QSlim adapter on it with the call's settings,
 * and converts a returned surface back into a PolygonMesh.
 */
#include "EntryPointCall.h"

#include <memory>

#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "Polykern/Polykern.h"
#include "SurfaceConversion.h"

CallOutcome CallEntryPoint(const PolygonMesh& mesh, const EntryPointCall& call,
                           SimplifierProgress* progress, ResultVertexOrder order)
{
    CallOutcome outcome;
    std::unique_ptr<G3Surface> simplified;
    {
        std::unique_ptr<G3Surface> source = MakeSurface(mesh);
        const QSlimSettings settings{static_cast<int>(sizeof(QSlimSettings)), call.quality};
        simplified.reset(QSlimSimplifierAdapterWithSettings(
            source.get(), call.qslimType, &outcome.status, call.target.targetTriangles,
            call.percent, call.target.percentMode, CHECK_LEVEL_TOPOLOGY, progress, &settings));
    }
    if (simplified) {
        outcome.built = true;
        outcome.out = SurfaceToMesh(*simplified, order == ResultVertexOrder::Surface);
    }
    return outcome;
}
