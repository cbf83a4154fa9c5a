/*
 * Adapts a plain function and its context pointer to the template minimiser.
 */
#include "framework/GoldenSectionSearch.h"

namespace MO {

bool GoldenSectionSearch(double& a, double& b, double tol, ScalarFunction f, void* ctx)
{
    return GoldenSectionSearchOf(a, b, tol, [f, ctx](double t) { return f(t, ctx); });
}

}  // namespace MO
