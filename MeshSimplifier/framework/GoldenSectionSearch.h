#pragma once
// One-dimensional golden-section minimiser.

namespace MO {

using ScalarFunction = double (*)(double t, void* ctx);

// Narrows [a, b] (both updated in place) around a minimum of f, calling f(t, ctx). Stops once the
// interval is shorter than tol; returns at once, without calling f, when it already is. Ties
// (equal values at the two inner points) move b down. Always returns true.
bool GoldenSectionSearch(double& a, double& b, double tol, ScalarFunction f, void* ctx);

}  // namespace MO
