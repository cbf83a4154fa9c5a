#pragma once
// Creates the objects of one simplifier family. Everything returned is owned by the caller and
// released by deleting it through its abstract class. A factory carries no state.

#include "framework/MeshSimplifierAbstract.h"

namespace MO {

class MeshAbstract;
class VertexAbstract;
class TriAbstract;
class EdgeAbstract;

class AbstractFactory {
public:
    AbstractFactory() = default;
    virtual ~AbstractFactory() = default;
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;

    // The simplifier takes ownership of commands.
    virtual MeshSimplifierAbstract*
    CreateSimplifier(MeshSimplifierAbstract::CommandsBase* commands) = 0;
    // An empty mesh.
    virtual MeshAbstract* CreateMesh() = 0;
    // Elements not yet part of a mesh. A pool-backed family returns null when its pool is
    // exhausted.
    virtual VertexAbstract* CreateVertex() = 0;
    virtual TriAbstract* CreateTri() = 0;
    // Both end vertices null.
    virtual EdgeAbstract* CreateEdge() = 0;
};

}  // namespace MO
