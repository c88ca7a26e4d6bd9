// Subspace minimisation at the Cauchy point: the reduced gradient over the
// free variables, the Newton step through the factorised K, its projection
// into the box and the back-off to the first bound when the projected point
// is not a descent point. Outcomes: 0, -8 (reduced gradient), or the index
// of a zero diagonal of K.
#include "auglag/lbfgsb_subspace.h"

#include <algorithm>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_types.h"
#include "linalg/blas.h"
#include "linalg/dense_linpack.h"

// Forms r = -theta (z - x) - g + W M cv, where W holds the columns [Y, theta S] cut down to the
// free rows. lbfgsbSubspaceMin then turns this r into the Newton step, so it must come second and
// with the same index, head and c. Entry i of r belongs to variable index[i], not to variable i.
// With c = 0 the memory terms drop out and the first two remain.
int lbfgsbReducedGradient(ZV_context *zc, int n, int m, const double *x, const double *g,
                          const double *S, const double *Y, const double *sy,
                          const double *tFactor, const double *z, double *r, double *scratch,
                          const int *index, double theta, int c, int head, int nfree,
                          int constrained) {
    // At z = x the general formula reduces to -g, so the middle product is spared. Here r is
    // filled by variable number, which matches a later read through index only when index lists
    // 0..n-1 in order.
    if (!constrained && c > 0) {
        for (int i = 0; i < n; ++i) r[i] = -g[i];
        return 0;
    }
    for (int i = 0; i < nfree; ++i) {
        const int k = index[i];
        r[i] = -theta * (z[k] - x[k]) - g[k];
    }
    double *v = scratch;
    // The result is packed by c, not by m: v[0..c) weighs the Y columns and v[c..2c) the theta S
    // columns.
    if (lbfgsbMiddleProduct(zc, m, sy, tFactor, c, scratch + 2 * m, v) != 0)
        return LBFGSB_INFO_REDUCED;
    const size_t ln = size_t(n);
    // The entries of v run from the oldest pair to the newest, so the columns must be walked from
    // head with wrap-around: m = 5, head = 3, c = 4 visits 3, 4, 0, 1.
    int ptr = head;
    for (int j = 0; j < c; ++j) {
        const double a1 = v[j], a2 = theta * v[c + j];
        const double *yc = Y + size_t(ptr) * ln, *sc = S + size_t(ptr) * ln;
        for (int i = 0; i < nfree; ++i) {
            const int k = index[i];
            r[i] += yc[k] * a1 + sc[k] * a2;
        }
        ptr = lbfgsbNextColumn(ptr, m);
    }
    return 0;
}

// Inverts the reduced matrix by a low-rank update formula: r / theta plus a correction that needs
// only a system of order 2c. Both triangular solves finish before r or z changes, so a zero
// diagonal leaves these two as they came and spoils only wv.
int lbfgsbSubspaceMin(ZV_context *zc, int n, int m, int nfree, const int *index,
                      const double *l, const double *u, const int *kinds, double *z, double *r,
                      double *xp, const double *S, const double *Y, double theta,
                      const double *x, const double *g, int c, int head, double *wv,
                      const double *K) {
    if (nfree <= 0) return 0;
    const size_t ln = size_t(n);
    int ptr = head;
    for (int i = 0; i < c; ++i) {
        const double *yc = Y + size_t(ptr) * ln, *sc = S + size_t(ptr) * ln;
        double sumY = 0.0, sumS = 0.0;
        for (int j = 0; j < nfree; ++j) {
            sumY += yc[index[j]] * r[j];
            sumS += sc[index[j]] * r[j];
        }
        wv[i] = sumY;
        wv[c + i] = theta * sumS;
        ptr = lbfgsbNextColumn(ptr, m);
    }
    int info = 0;
    linpackDtrsl(zc, K, 2 * m, 2 * c, wv, LBFGSB_SOLVE_UPPER_TRANS, &info);
    if (info != 0) return info;
    // K is indefinite and factorised with a signature of -1 for the first c rows and +1 for the
    // rest; this flip applies it between the two solves.
    for (int i = 0; i < c; ++i) wv[i] = -wv[i];
    linpackDtrsl(zc, K, 2 * m, 2 * c, wv, LBFGSB_SOLVE_UPPER, &info);
    if (info != 0) return info;

    ptr = head;
    for (int jy = 0; jy < c; ++jy) {
        const double *yc = Y + size_t(ptr) * ln, *sc = S + size_t(ptr) * ln;
        // Only the Y half is divided by theta: the S half of W carries a factor theta that cancels
        // it. The scaling of r below supplies the remaining 1 / theta.
        const double a1 = wv[jy] / theta, a2 = wv[c + jy];
        for (int i = 0; i < nfree; ++i) {
            const int k = index[i];
            r[i] += yc[k] * a1 + sc[k] * a2;
        }
        ptr = lbfgsbNextColumn(ptr, m);
    }
    blasDscal(zc, nfree, r, 1, 1.0 / theta);

    // Projected Newton point.
    blasDcopy(zc, n, z, 1, xp, 1);
    // Exact comparison is enough, because min and max return the bound itself when they cut. If no
    // variable ends on a bound, nothing was cut and the full Newton point stands.
    bool onBound = false;
    for (int i = 0; i < nfree; ++i) {
        const int k = index[i];
        const double xk = z[k] + r[i];
        switch (kinds[k]) {
        case LBFGSB_LOWER:
            z[k] = std::max(l[k], xk);
            onBound = onBound || z[k] == l[k];
            break;
        case LBFGSB_BOTH:
            z[k] = std::min(u[k], std::max(l[k], xk));
            onBound = onBound || z[k] == l[k] || z[k] == u[k];
            break;
        case LBFGSB_UPPER:
            z[k] = std::min(u[k], xk);
            onBound = onBound || z[k] == u[k];
            break;
        default:
            z[k] = xk;
        }
    }
    if (!onBound) return 0;
    double slope = 0.0;
    for (int i = 0; i < n; ++i) slope += (z[i] - x[i]) * g[i];
    if (slope <= 0.0) return 0;

    // Uphill: back off along the unprojected step to the first bound.
    blasDcopy(zc, n, xp, 1, z, 1);
    // alpha only shrinks, and each call gets the current value as its cap. With z = 1, r = 4 and u
    // = 3 the full step would reach 5, so alpha becomes 2 / 4 = 0.5. On a tie the first variable
    // found stays the blocking one.
    double alpha = 1.0;
    int blocking = 0;
    for (int i = 0; i < nfree; ++i) {
        const int k = index[i];
        const double cand = lbfgsbStepToBound(kinds[k], z[k], r[i], l[k], u[k], alpha);
        if (cand < alpha) {
            alpha = cand;
            blocking = i;
        }
    }
    // The blocking variable is set to its bound directly, since z + alpha * r could miss it by
    // rounding. Its r is zeroed so that the closing loop does not move it again.
    if (alpha < 1.0) {
        const int k = index[blocking];
        const double dk = r[blocking];
        if (dk > 0.0) {
            z[k] = u[k];
            r[blocking] = 0.0;
        } else if (dk < 0.0) {
            z[k] = l[k];
            r[blocking] = 0.0;
        }
    }
    for (int i = 0; i < nfree; ++i) z[index[i]] += alpha * r[i];
    return 0;
}
