#pragma once
// 4 x 4 matrix of doubles, row-major (entry (i, j) at m[4 * i + j]): the error quadric of a vertex.
// The error of a point p = (x, y, z, 1) under Q is Dot4(p, Mat4MulVec(Q, p)).

#include "framework/Vec4.h"

namespace MO {

struct Mat4 {
    double m[16] = {};
};

// out = A + B, entry by entry. out may alias A or B.
void Mat4Add(const Mat4& a, const Mat4& b, Mat4& out);
// M = M + N, entry by entry.
void Mat4AddInPlace(Mat4& m, const Mat4& n);
// M = M - N, entry by entry.
void Mat4SubInPlace(Mat4& m, const Mat4& n);
// Every entry of M multiplied by s.
void Mat4Scale(Mat4& m, double s);
// out_i = sum over j of M(i, j) * v_j, accumulated in j order. out must not alias v.
void Mat4MulVec(const Mat4& m, const Vec4& v, Vec4& out);

}  // namespace MO
