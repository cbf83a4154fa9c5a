#include "framework/QuadricMinimiser.h"

#include <cmath>

namespace MO {

namespace {

// Largest accepted ratio ||A|| ||A^-1|| (Frobenius norms) of the quadric's 3x3 part.
constexpr double kMaxCondition = 1e6;
// Largest accepted distance of the minimiser from the pair's midpoint, in pair lengths.
constexpr double kMaxReach = 1.0;

double Frobenius2(const double a[9])
{
    double sum = 0.0;
    for (int i = 0; i < 9; ++i)
        sum += a[i] * a[i];
    return sum;
}

}  // namespace

bool FindQuadricMinimiser(const Mat4& quadric, const Vec4& p0, const Vec4& p1, Vec4& out)
{
    const double* q = quadric.m;
    const double a[9] = {q[0], q[1], q[2], q[4], q[5], q[6], q[8], q[9], q[10]};
    // The adjugate of the symmetric 3x3 part: A^-1 = adj / det.
    const double adj[9] = {
        a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
        a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
        a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    const double det = a[0] * adj[0] + a[1] * adj[3] + a[2] * adj[6];
    // ||A|| ||adj|| / |det| = ||A|| ||A^-1||, compared squared to stay free of roots.
    const double conditionBound2 = kMaxCondition * kMaxCondition * det * det;
    if (!(det != 0.0) || !(Frobenius2(a) * Frobenius2(adj) <= conditionBound2))
        return false;

    const double b[3] = {q[3], q[7], q[11]};
    Vec4 x{0.0, 0.0, 0.0, 1.0};
    x.x = -(adj[0] * b[0] + adj[1] * b[1] + adj[2] * b[2]) / det;
    x.y = -(adj[3] * b[0] + adj[4] * b[1] + adj[5] * b[2]) / det;
    x.z = -(adj[6] * b[0] + adj[7] * b[1] + adj[8] * b[2]) / det;

    Vec4 side;
    Vec4Sub(side, p1, p0);
    const double length2 = side.x * side.x + side.y * side.y + side.z * side.z;
    const double dx = x.x - 0.5 * (p0.x + p1.x);
    const double dy = x.y - 0.5 * (p0.y + p1.y);
    const double dz = x.z - 0.5 * (p0.z + p1.z);
    const double reach2 = kMaxReach * kMaxReach * length2;
    if (!(length2 > 0.0) || !(dx * dx + dy * dy + dz * dz <= reach2))
        return false;
    out = x;
    return true;
}

}  // namespace MO
