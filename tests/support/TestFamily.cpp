/*
 * Implements TestTri's normal from its three corner positions and the recording Simplify, which
 * copies its arguments and both list counts into the shared record and returns the preset status.
 */
#include "TestFamily.h"

namespace mstest {

MO::Vec4* TestTri::ComputeNormal()
{
    return MO::ComputeTriangleNormal(*vertices[0]->GetPosition(), *vertices[1]->GetPosition(),
                                     *vertices[2]->GetPosition(), normal);
}

std::int32_t RecordingSimplifier::Simplify(MO::MeshAbstract* mesh, MO::List* edges,
                                           double threshold, std::int32_t target, std::int32_t mode)
{
    if (call) {
        ++call->calls;
        call->target = target;
        call->mode = mode;
        call->threshold = threshold;
        call->triangles = mesh->GetTriList()->count;
        call->edges = edges->count;
    }
    return status;
}

}  // namespace mstest
