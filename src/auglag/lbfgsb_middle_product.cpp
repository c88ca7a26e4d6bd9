// p := M v with M the inverse of [[-D, L'], [L, theta S'S]], through the
// factor J' of T = theta S'S + L D^-1 L' = J J'. Outcome: 0, or the index of
// a zero diagonal met by a triangular solve.
#include <cmath>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_types.h"
#include "linalg/dense_linpack.h"

int lbfgsbMiddleProduct(ZV_context *zc, int m, const double *sy, const double *tFactor, int c,
                        const double *v, double *p) {
    if (c == 0) return 0;
    auto SY = [&](int i, int j) { return sy[i + size_t(j) * m]; };
    p[c] = v[c];
    for (int i = 1; i < c; ++i) {
        double sum = 0.0;
        for (int k = 0; k < i; ++k) sum += SY(i, k) * v[k] / SY(k, k);
        p[c + i] = v[c + i] + sum;
    }
    int info = 0;
    linpackDtrsl(zc, tFactor, m, c, p + c, LBFGSB_SOLVE_UPPER_TRANS, &info);
    if (info != 0) return info;
    for (int i = 0; i < c; ++i) p[i] = v[i] / std::sqrt(SY(i, i));
    linpackDtrsl(zc, tFactor, m, c, p + c, LBFGSB_SOLVE_UPPER, &info);
    if (info != 0) return info;
    for (int i = 0; i < c; ++i) p[i] = -p[i] / std::sqrt(SY(i, i));
    for (int i = 0; i < c; ++i) {
        double sum = 0.0;
        for (int k = i + 1; k < c; ++k) sum += SY(k, i) * p[c + k] / SY(i, i);
        p[i] += sum;
    }
    return 0;
}
