#pragma once
// The simplifier's per-step hook in the adapter: forwards each step to the host's progress object.

#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "framework/MeshAbstract.h"
#include "framework/MeshSimplifierAbstract.h"

class QSLIMMeshSimplifierCommands : public MO::MeshSimplifierAbstract::CommandsBase {
public:
    // Neither pointer is owned; progress may be null.
    QSLIMMeshSimplifierCommands(SimplifierProgress* progressObject, MO::MeshAbstract* meshObject)
        : progress(progressObject), mesh(meshObject)
    {
    }

    // progress->Step(triangle count of mesh); true when there is no progress object or mesh.
    bool OnStep() override;

    SimplifierProgress* progress = nullptr;
    MO::MeshAbstract* mesh = nullptr;
};
