#pragma once
// The point of least error of a quadric, where it is trustworthy as a pair's contraction target.
//
// A quadric Q = [A b; b^T c] has its least error at x = -A^-1 b when A is invertible. Near a flat
// or straight region A is close to singular, and x runs off along the flat directions to wherever
// rounding puts it; so x is taken only when A is well conditioned relative to its own size (a
// ratio, so the test does not depend on the mesh's units or, in the local frame, on where the
// mesh lies) and x lies within a bounded distance of the pair relative to the pair's length.

#include "framework/Mat4.h"
#include "framework/Vec4.h"

namespace MO {

// True, with out (w = 1) the point of least error of quadric, when that point is well defined
// and lies no further than a pair length from the midpoint of p0 and p1 (the pair's vertices);
// false, leaving out alone, otherwise (also for coincident vertices).
bool FindQuadricMinimiser(const Mat4& quadric, const Vec4& p0, const Vec4& p1, Vec4& out);

}  // namespace MO
