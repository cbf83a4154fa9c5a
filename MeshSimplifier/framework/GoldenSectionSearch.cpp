#include "framework/GoldenSectionSearch.h"

#include <cmath>

namespace MO {

namespace {
// (3 - sqrt 5) / 2: the inner points sit at this fraction from either end. Computed once at start-up.
const double kGoldenFraction = (3.0 - std::sqrt(5.0)) / 2.0;
}  // namespace

bool GoldenSectionSearch(double& a, double& b, double tol, ScalarFunction f, void* ctx)
{
    if (tol > b - a)
        return true;

    // L and U stay mirrored about the midpoint: L - a == b - U.
    double upper = b - kGoldenFraction * (b - a);
    double lower = a + (b - upper);
    double fLower = f(lower, ctx);
    double fUpper = f(upper, ctx);

    while (b - a >= tol) {
        if (fUpper >= fLower) {
            b = upper;
            upper = lower;
            if (upper >= (a + b) * 0.5) {
                fUpper = fLower;
                lower = a + (b - upper);
                fLower = f(lower, ctx);
            } else {
                lower = upper;
                upper = b - (lower - a);
                fUpper = f(upper, ctx);
            }
        } else {
            a = lower;
            lower = upper;
            if ((a + b) * 0.5 >= lower) {
                fLower = fUpper;
                upper = b - (lower - a);
                fUpper = f(upper, ctx);
            } else {
                upper = lower;
                lower = a + (b - upper);
                fLower = f(lower, ctx);
            }
        }
    }
    return true;
}

}  // namespace MO
