/*
 * Entry-wise sums, differences and scaling of row-major 4 x 4 matrices, plus a matrix-vector
 * product.
 */
#include "framework/Mat4.h"

namespace MO {

void Mat4Add(const Mat4& a, const Mat4& b, Mat4& out)
{
    for (int i = 0; i < 16; ++i)
        out.m[i] = a.m[i] + b.m[i];
}

void Mat4AddInPlace(Mat4& m, const Mat4& n)
{
    for (int i = 0; i < 16; ++i)
        m.m[i] += n.m[i];
}

void Mat4SubInPlace(Mat4& m, const Mat4& n)
{
    for (int i = 0; i < 16; ++i)
        m.m[i] -= n.m[i];
}

void Mat4Scale(Mat4& m, double s)
{
    for (double& entry : m.m)
        entry *= s;
}

void Mat4MulVec(const Mat4& m, const Vec4& v, Vec4& out)
{
    // v is copied and the product built in a local array, so out is written only after all four
    // rows are done.
    const double in[4] = {v.x, v.y, v.z, v.w};
    double result[4];
    for (int i = 0; i < 4; ++i) {
        // Each row starts from its j = 0 term and adds j = 1 to 3 in order; row i = 2 reads m[8]
        // to m[11].
        double sum = m.m[4 * i] * in[0];
        for (int j = 1; j < 4; ++j)
            sum += m.m[4 * i + j] * in[j];
        result[i] = sum;
    }
    out = Vec4{result[0], result[1], result[2], result[3]};
}

}  // namespace MO
