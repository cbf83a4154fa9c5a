#pragma once
// One-dimensional golden-section minimiser.

#include <cmath>

namespace MO {

using ScalarFunction = double (*)(double t, void* ctx);

// (3 - sqrt 5) / 2: the inner points sit at this fraction from either end.
inline const double kGoldenFraction = (3.0 - std::sqrt(5.0)) / 2.0;

// Narrows [a, b] (both updated in place) around a minimum of f, calling f(t). Stops once the
// interval is shorter than tol; returns at once, without calling f, when it already is. Ties
// (equal values at the two inner points) move b down. Always returns true. A template, so that a
// cheap objective is inlined into the loop.
template <typename Objective>
bool GoldenSectionSearchOf(double& a, double& b, double tol, const Objective& f)
{
    if (tol > b - a)
        return true;
    // L and U stay mirrored about the midpoint: L - a == b - U.
    double upper = b - kGoldenFraction * (b - a);
    double lower = a + (b - upper);
    double fLower = f(lower);
    double fUpper = f(upper);
    while (b - a >= tol) {
        if (fUpper >= fLower) {
            b = upper;
            upper = lower;
            if (upper >= (a + b) * 0.5) {
                fUpper = fLower;
                lower = a + (b - upper);
                fLower = f(lower);
            } else {
                lower = upper;
                upper = b - (lower - a);
                fUpper = f(upper);
            }
        } else {
            a = lower;
            lower = upper;
            if ((a + b) * 0.5 >= lower) {
                fLower = fUpper;
                upper = b - (lower - a);
                fUpper = f(upper);
            } else {
                upper = lower;
                lower = a + (b - upper);
                fLower = f(lower);
            }
        }
    }
    return true;
}

// The same with a plain function and its context, calling f(t, ctx).
bool GoldenSectionSearch(double& a, double& b, double tol, ScalarFunction f, void* ctx);

}  // namespace MO
