// Forms and factorises the 2c x 2c matrix K of the subspace problem,
//   [[-D - Y'ZZ'Y / theta, L_a' - R_z'], [L_a - R_z, theta S'AA'S]],
// as L E L' in the upper triangle. The build block keeps
// [[Y'ZZ'Y, L_a' + R_z'], [L_a + R_z, S'AA'S]] between passes and is updated
// for the newest pair and for the variables that entered or left the free
// set. Outcomes: 0, -1 or -2 when the first or second block is not positive
// definite.
#include "auglag/lbfgsb_matrices.h"

#include "auglag/lbfgsb_types.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"
#include "linalg/dense_linpack.h"

namespace {

// Sum over the listed rows k of a(k) b(k).
double listDot(const int *list, int begin, int end, const double *a, const double *b) {
    double sum = 0.0;
    for (int i = begin; i < end; ++i) sum += a[list[i]] * b[list[i]];
    return sum;
}

}  // namespace

int lbfgsbFormK(ZV_context *zc, int n, int nfree, const int *index, int enterCount,
                int leavePos, const int *enterList, int updates, int updated, double *K,
                double *kBuild, int m, const double *S, const double *Y, const double *sy,
                double theta, int c, int head) {
    const int m2 = 2 * m;
    const size_t ln = size_t(n);
    auto col = [&](const double *base, int ptr) { return base + size_t(ptr) * ln; };
    auto B = [&](int i, int j) -> double & { return kBuild[i + size_t(j) * m2]; };
    auto Kel = [&](int i, int j) -> double & { return K[i + size_t(j) * m2]; };

    int old = c;
    if (updated) {
        if (updates > m) {
            for (int jy = 0; jy + 1 < m; ++jy) {
                const int len = m - 1 - jy;
                blasDcopy(zc, len, &B(jy + 1, jy + 1), 1, &B(jy, jy), 1);
                blasDcopy(zc, len, &B(m + jy + 1, m + jy + 1), 1, &B(m + jy, m + jy), 1);
                blasDcopy(zc, m - 1, &B(m + 1, jy + 1), 1, &B(m, jy), 1);
            }
        }
        // New row c of the blocks and new column c of the (2,1) block.
        const int newest = (head + c - 1) % m;
        int ptr = head;
        for (int jy = 0; jy < c; ++jy) {
            B(c - 1, jy) = listDot(index, 0, nfree, col(Y, newest), col(Y, ptr));
            B(m + c - 1, m + jy) = listDot(index, nfree, n, col(S, newest), col(S, ptr));
            B(m + c - 1, jy) = listDot(index, nfree, n, col(S, newest), col(Y, ptr));
            ptr = lbfgsbNextColumn(ptr, m);
        }
        ptr = head;
        for (int i = 0; i < c; ++i) {
            B(m + i, c - 1) = listDot(index, 0, nfree, col(S, ptr), col(Y, newest));
            ptr = lbfgsbNextColumn(ptr, m);
        }
        old = c - 1;
    }

    // Old entries corrected for the change of the free set.
    int ip = head;
    for (int iy = 0; iy < old; ++iy) {
        int jp = head;
        for (int jy = 0; jy <= iy; ++jy) {
            const double yIn = listDot(enterList, 0, enterCount, col(Y, ip), col(Y, jp));
            const double yOut = listDot(enterList, leavePos, n, col(Y, ip), col(Y, jp));
            const double sIn = listDot(enterList, 0, enterCount, col(S, ip), col(S, jp));
            const double sOut = listDot(enterList, leavePos, n, col(S, ip), col(S, jp));
            B(iy, jy) += yIn - yOut;
            B(m + iy, m + jy) += -sIn + sOut;
            jp = lbfgsbNextColumn(jp, m);
        }
        ip = lbfgsbNextColumn(ip, m);
    }
    ip = head;
    for (int is = m; is < m + old; ++is) {
        int jp = head;
        for (int jy = 0; jy < old; ++jy) {
            const double e = listDot(enterList, 0, enterCount, col(S, ip), col(Y, jp));
            const double v = listDot(enterList, leavePos, n, col(S, ip), col(Y, jp));
            // Entries with i <= j belong to R_z (over the free set), the others to L_a.
            if (is <= jy + m)
                B(is, jy) += e - v;
            else
                B(is, jy) += -e + v;
            jp = lbfgsbNextColumn(jp, m);
        }
        ip = lbfgsbNextColumn(ip, m);
    }

    // Upper triangle of K.
    for (int iy = 0; iy < c; ++iy) {
        const int is = c + iy, is1 = m + iy;
        for (int jy = 0; jy <= iy; ++jy) {
            Kel(jy, iy) = B(iy, jy) / theta;
            Kel(c + jy, is) = B(is1, m + jy) * theta;
        }
        for (int jy = 0; jy < iy; ++jy) Kel(jy, is) = -B(is1, jy);
        for (int jy = iy; jy < c; ++jy) Kel(jy, is) = B(is1, jy);
        Kel(iy, iy) += sy[iy + size_t(iy) * m];
    }

    int info = 0;
    lapackDpotrf(zc, BLAS_UPPER, &c, K, &m2, &info);
    if (info != 0) return LBFGSB_INFO_K11;
    for (int js = c; js < 2 * c; ++js)
        linpackDtrsl(zc, K, m2, c, &Kel(0, js), LBFGSB_SOLVE_UPPER_TRANS, &info);
    for (int is = c; is < 2 * c; ++is)
        for (int js = is; js < 2 * c; ++js)
            Kel(is, js) += blasDdot(zc, c, &Kel(0, is), 1, &Kel(0, js), 1);
    lapackDpotrf(zc, BLAS_UPPER, &c, &Kel(c, c), &m2, &info);
    return info != 0 ? LBFGSB_INFO_K22 : 0;
}
