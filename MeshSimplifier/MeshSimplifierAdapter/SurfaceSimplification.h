#pragma once
// The entry point's run sequence with the simplifier family as a parameter. The exported function
// always passes the n2 family; tests pass others to show that any family fits behind the
// abstract factory.

#include <functional>

#include "MeshSimplifierAdapter/SimplifierProgress.h"
#include "Polykern/CHECK_LEVEL.h"
#include "framework/AbstractFactory.h"

class G3Surface;

namespace MO {

// Makes the family's factory; the caller owns it.
using FactoryMaker = std::function<AbstractFactory*()>;

// As QSlimSimplifierAdapter, with the family's factory made by makeFactory.
G3Surface* SimplifySurface(FactoryMaker makeFactory, G3Surface* surface, int qslimType, int* status,
                           int targetTris, double percent, int percentMode, CHECK_LEVEL checkLevel,
                           SimplifierProgress* progress);

// The target for a percentage of triangleCount: triangleCount * 0.01 * percent, evaluated in that
// order and truncated toward zero. Not a number gives triangleCount (nothing is contracted); a
// value outside the int range saturates at the nearest int limit.
int TargetFromPercent(int triangleCount, double percent);

}  // namespace MO
