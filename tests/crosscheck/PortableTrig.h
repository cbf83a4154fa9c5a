#pragma once
// Sine and cosine from + - * / alone, so that generated meshes have the same bits on every
// platform: the C libraries' sin and cos may differ in the last bit between Linux and Windows.
// Accurate to a few units in the last place for |angle| <= 4 pi, which is all the generators
// ask for; the point is determinism, not accuracy.

namespace crosscheck {

struct SinCos {
    double sin;
    double cos;
};

inline SinCos PortableSinCos(double angle)
{
    constexpr double kHalfPi = 1.57079632679489661923;
    // Reduce to r in about [-pi/4, pi/4] and a quadrant q; rounding by cast keeps to basic ops.
    const double turns = angle / kHalfPi;
    long q = static_cast<long>(turns >= 0.0 ? turns + 0.5 : turns - 0.5);
    const double r = angle - static_cast<double>(q) * kHalfPi;
    const double r2 = r * r;
    // Taylor series, Horner form, to r^17 and r^16: far below double precision at |r| <= pi/4.
    double s = 1.0;
    double c = 1.0;
    for (int k = 16; k >= 2; k -= 2) {
        s = 1.0 - s * r2 / (static_cast<double>(k) * static_cast<double>(k + 1));
        c = 1.0 - c * r2 / (static_cast<double>(k - 1) * static_cast<double>(k));
    }
    s *= r;
    q %= 4;
    if (q < 0)
        q += 4;
    switch (q) {
    case 0:
        return {s, c};
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    default:
        return {-c, s};
    }
}

}  // namespace crosscheck
