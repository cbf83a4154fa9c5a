#pragma once
// 4 x 4 matrix of doubles, row-major (entry (i, j) at m[4 * i + j]): the error quadric of a vertex.
// The error of a point p = (x, y, z, 1) under Q is Dot4(p, Mat4MulVec(Q, p)).

#include "framework/Vec4.h"

namespace MO {

struct Mat4 {
    double m[16] = {};
};

// Inline: the quadric error is evaluated dozens of times for every pair's target.

// out = A + B, entry by entry. out may alias A or B.
inline void Mat4Add(const Mat4& a, const Mat4& b, Mat4& out)
{
    for (int i = 0; i < 16; ++i)
        out.m[i] = a.m[i] + b.m[i];
}

// M = M + N, entry by entry.
inline void Mat4AddInPlace(Mat4& m, const Mat4& n)
{
    for (int i = 0; i < 16; ++i)
        m.m[i] += n.m[i];
}

// M = M - N, entry by entry.
inline void Mat4SubInPlace(Mat4& m, const Mat4& n)
{
    for (int i = 0; i < 16; ++i)
        m.m[i] -= n.m[i];
}

// Every entry of M multiplied by s.
inline void Mat4Scale(Mat4& m, double s)
{
    for (double& entry : m.m)
        entry *= s;
}

// out_i = sum over j of M(i, j) * v_j, accumulated in j order. out may alias v.
inline void Mat4MulVec(const Mat4& m, const Vec4& v, Vec4& out)
{
    const double in[4] = {v.x, v.y, v.z, v.w};
    double result[4];
    for (int i = 0; i < 4; ++i) {
        double sum = m.m[4 * i] * in[0];
        for (int j = 1; j < 4; ++j)
            sum += m.m[4 * i + j] * in[j];
        result[i] = sum;
    }
    out = Vec4{result[0], result[1], result[2], result[3]};
}

}  // namespace MO
