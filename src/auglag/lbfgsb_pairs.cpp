// Stores a correction pair into the circular memory with the new row of S'Y
// and column of S'S, and forms the Cholesky factor of T. Outcome of
// lbfgsbFormT: 0, or -3 when T is not positive definite.
#include "auglag/lbfgsb_matrices.h"

#include "auglag/lbfgsb_types.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"

void lbfgsbUpdatePairs(ZV_context *zc, int n, int m, double *S, double *Y, double *sy, double *ss,
                       const double *s, const double *y, int *tail, int updates, int *c,
                       int *head, double *theta, double rr, double dr, double alpha, double dtd) {
    if (updates <= m) {
        *c = updates;
        *tail = (*head + updates - 1) % m;
    } else {
        *tail = lbfgsbNextColumn(*tail, m);
        *head = lbfgsbNextColumn(*head, m);
    }
    const size_t ln = size_t(n);
    blasDcopy(zc, n, s, 1, S + size_t(*tail) * ln, 1);
    blasDcopy(zc, n, y, 1, Y + size_t(*tail) * ln, 1);
    *theta = rr / dr;

    const int cc = *c;
    if (updates > m) {
        // Pair j+1 becomes pair j: S'S up-left along the upper triangle, S'Y
        // up-left along the lower one.
        for (int j = 0; j + 1 < cc; ++j) {
            blasDcopy(zc, j + 1, ss + 1 + size_t(j + 1) * m, 1, ss + size_t(j) * m, 1);
            blasDcopy(zc, cc - 1 - j, sy + (j + 1) + size_t(j + 1) * m, 1, sy + j + size_t(j) * m,
                      1);
        }
    }
    int ptr = *head;
    for (int j = 0; j + 1 < cc; ++j) {
        sy[(cc - 1) + size_t(j) * m] = blasDdot(zc, n, s, 1, Y + size_t(ptr) * ln, 1);
        ss[j + size_t(cc - 1) * m] = blasDdot(zc, n, S + size_t(ptr) * ln, 1, s, 1);
        ptr = lbfgsbNextColumn(ptr, m);
    }
    ss[(cc - 1) + size_t(cc - 1) * m] = alpha == 1.0 ? dtd : alpha * alpha * dtd;
    sy[(cc - 1) + size_t(cc - 1) * m] = dr;
}

int lbfgsbFormT(ZV_context *zc, int m, double *T, const double *sy, const double *ss, int c,
                double theta) {
    for (int j = 0; j < c; ++j) T[size_t(j) * m] = theta * ss[size_t(j) * m];
    for (int i = 1; i < c; ++i) {
        for (int j = i; j < c; ++j) {
            double sum = 0.0;
            for (int k = 0; k < i; ++k)
                sum += sy[i + size_t(k) * m] * sy[j + size_t(k) * m] / sy[k + size_t(k) * m];
            T[i + size_t(j) * m] = theta * ss[i + size_t(j) * m] + sum;
        }
    }
    int info = 0;
    lapackDpotrf(zc, BLAS_UPPER, &c, T, &m, &info);
    return info != 0 ? LBFGSB_INFO_T : 0;
}
