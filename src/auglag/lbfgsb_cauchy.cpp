// Generalized Cauchy point: walks the projected steepest-descent path
// x(t) = P(x - t g) segment by segment, taking the breakpoints in increasing
// order from a heap built only when a second one is needed, and stops at the
// first minimiser of the quadratic model. Outcome: 0, or the non-zero info
// of a middle product.
#include <algorithm>
#include <cmath>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_types.h"
#include "linalg/blas.h"

namespace {

// One heap step on the 1-based times t[1..k] with their variables: builds
// the min-heap first when asked, then moves the least time to slot k.
void heapStep(int k, double *t, int *order, bool build) {
    // Each new entry rises past larger parents, the parent of slot i being i / 2. Later calls skip
    // this, as the previous step left slots 1 to k a heap.
    if (build) {
        for (int k1 = 2; k1 <= k; ++k1) {
            const double in = t[k1];
            const int idx = order[k1];
            int i = k1;
            while (i > 1 && t[i / 2] > in) {
                t[i] = t[i / 2];
                order[i] = order[i / 2];
                i /= 2;
            }
            t[i] = in;
            order[i] = idx;
        }
    }
    if (k <= 1) return;
    const double out = t[1];
    const int outIdx = order[1];
    const double in = t[k];
    const int inIdx = order[k];
    int i = 1;
    // The hole at the root sinks towards the smaller child. At j = k - 1 the neighbour is slot k,
    // which still holds the value being placed, so choosing it ends the loop. Times 1, 3, 2 become
    // 2, 3, 1: a heap of two, with the least time in slot 3.
    for (int j = 2 * i; j <= k - 1; j = 2 * i) {
        if (t[j + 1] < t[j]) ++j;
        if (!(t[j] < in)) break;
        t[i] = t[j];
        order[i] = order[j];
        i = j;
    }
    t[i] = in;
    order[i] = inIdx;
    t[k] = out;
    order[k] = outIdx;
}

}  // namespace

// First sorts the variables into fixed, free and bounded ones, then follows the path, keeping the
// model's slope f1 and curvature f2 along d up to date at each breakpoint. p holds W'd and cv
// holds W'(xcp - x), so passing a breakpoint costs work in the 2c columns, not in n.
int lbfgsbCauchy(ZV_context *zc, int n, const double *x, const double *l, const double *u,
                 const int *kinds, const double *g, int *order, int *where, double *times,
                 double *d, double *xcp, int m, const double *Y, const double *S,
                 const double *sy, const double *tFactor, double theta, int c, int head,
                 double *p, double *cv, double *wb, double *v, double pgNorm, double eps) {
    if (pgNorm <= 0.0) {
        blasDcopy(zc, n, x, 1, xcp, 1);
        return 0;
    }
    const size_t ln = size_t(n);
    const int c2 = 2 * c;
    bool bounded = true;
    // order is filled from both ends: variables with a breakpoint from the front, in step with
    // times, and those without one from the back.
    int freePos = n, nbreak = 0, minSlot = 0;
    double minTime = 0.0, f1 = 0.0;
    std::fill(p, p + c2, 0.0);

    for (int i = 0; i < n; ++i) {
        const double q = -g[i];
        const int kind = kinds[i];
        double tl = 0.0, tu = 0.0;
        // The fixed and unbounded codes are permanent here; the others are worked out afresh from
        // x and the gradient.
        if (where[i] != LBFGSB_FIXED && where[i] != LBFGSB_UNBOUNDED) {
            if (lbfgsbHasLower(kind)) tl = x[i] - l[i];
            if (lbfgsbHasUpper(kind)) tu = u[i] - x[i];
            const bool atLower = lbfgsbHasLower(kind) && tl <= 0.0;
            const bool atUpper = lbfgsbHasUpper(kind) && tu <= 0.0;
            where[i] = LBFGSB_INSIDE;
            if (atLower) {
                // At a lower bound a direction of zero or below would leave the box, so the
                // variable is held; a positive one lets it move inside.
                if (q <= 0.0) where[i] = LBFGSB_AT_LOWER;
            } else if (atUpper) {
                if (q >= 0.0) where[i] = LBFGSB_AT_UPPER;
            } else if (std::fabs(q) <= 0.0) {
                where[i] = LBFGSB_ZERO_GRAD;
            }
        }
        if (where[i] != LBFGSB_INSIDE && where[i] != LBFGSB_UNBOUNDED) {
            d[i] = 0.0;
            continue;
        }
        d[i] = q;
        // Since d is the negative gradient on the moving variables, the starting slope is -d'd.
        f1 -= q * q;
        int ptr = head;
        for (int j = 0; j < c; ++j) {
            p[j] += Y[i + size_t(ptr) * ln] * q;
            p[c + j] += S[i + size_t(ptr) * ln] * q;
            ptr = lbfgsbNextColumn(ptr, m);
        }
        double time;
        if (lbfgsbHasLower(kind) && q < 0.0) {
            // With x = 3, l = 1 and q = -4 the bound is reached at time 0.5.
            time = tl / (-q);
        } else if (lbfgsbHasUpper(kind) && q > 0.0) {
            time = tu / q;
        } else {
            order[--freePos] = i;
            // A moving variable without a breakpoint means the path goes on after the last one.
            if (std::fabs(q) > 0.0) bounded = false;
            continue;
        }
        order[nbreak] = i;
        times[nbreak] = time;
        if (nbreak == 0 || time < minTime) {
            minTime = time;
            minSlot = nbreak;
        }
        ++nbreak;
    }

    if (theta != 1.0) blasDscal(zc, c, p + c, 1, theta);
    blasDcopy(zc, n, x, 1, xcp, 1);
    if (nbreak == 0 && freePos == n) return 0;

    std::fill(cv, cv + c2, 0.0);
    // The curvature is theta d'd - p'Mp. The first term alone is kept in f2Start as the scale for
    // the lower limit applied later.
    double f2 = -theta * f1;
    const double f2Start = f2;
    if (c > 0) {
        const int info = lbfgsbMiddleProduct(zc, m, sy, tFactor, c, p, v);
        if (info != 0) return info;
        f2 -= blasDdot(zc, c2, v, 1, p, 1);
    }
    double dtm = -f1 / f2;
    double tsum = 0.0;

    if (nbreak > 0) {
        int left = nbreak;
        double tj = 0.0;
        for (int step = 1;; ++step) {
            const double tj0 = tj;
            int ibp;
            if (step == 1) {
                tj = minTime;
                ibp = order[minSlot];
            } else {
                // The first breakpoint was found without a heap. The last entry now takes its
                // slot, so the heap is built on the left = nbreak - 1 entries not yet used.
                if (step == 2 && minSlot != nbreak - 1) {
                    times[minSlot] = times[nbreak - 1];
                    order[minSlot] = order[nbreak - 1];
                }
                heapStep(left, times - 1, order - 1, step == 2);
                tj = times[left - 1];
                ibp = order[left - 1];
            }
            const double dt = tj - tj0;
            // The minimiser lies before the next breakpoint, so the walk ends inside this segment
            // and dtm is the part of it still to go.
            if (dtm < dt) break;

            tsum += dt;
            --left;
            const double db = d[ibp];
            // Clearing d keeps the final step from moving this variable off the bound it is set to
            // exactly.
            d[ibp] = 0.0;
            double zb;
            if (db > 0.0) {
                zb = u[ibp] - x[ibp];
                xcp[ibp] = u[ibp];
                where[ibp] = LBFGSB_AT_UPPER;
            } else {
                zb = l[ibp] - x[ibp];
                xcp[ibp] = l[ibp];
                where[ibp] = LBFGSB_AT_LOWER;
            }
            if (left == 0 && nbreak == n) {
                // Every variable is fixed: the point of the last breakpoint.
                if (c > 0) blasDaxpy(zc, c2, p, 1, cv, 1, dt);
                return 0;
            }
            const double db2 = db * db;
            // The slope must be updated before f2, as it uses the curvature of the segment just
            // passed.
            f1 += dt * f2 + db2 - theta * db * zb;
            f2 -= theta * db2;
            if (c > 0) {
                // cv advances with the p of the passed segment, so this comes before the
                // variable's row is taken out of p below.
                blasDaxpy(zc, c2, p, 1, cv, 1, dt);
                int ptr = head;
                for (int j = 0; j < c; ++j) {
                    wb[j] = Y[ibp + size_t(ptr) * ln];
                    wb[c + j] = theta * S[ibp + size_t(ptr) * ln];
                    ptr = lbfgsbNextColumn(ptr, m);
                }
                const int info = lbfgsbMiddleProduct(zc, m, sy, tFactor, c, wb, v);
                if (info != 0) return info;
                const double wmc = blasDdot(zc, c2, cv, 1, v, 1);
                const double wmp = blasDdot(zc, c2, p, 1, v, 1);
                const double wmw = blasDdot(zc, c2, wb, 1, v, 1);
                blasDaxpy(zc, c2, wb, 1, p, 1, -db);
                f1 += db * wmc;
                f2 += 2.0 * db * wmp - db2 * wmw;
            }
            // Rounding in the subtractions could bring the curvature to zero or below, which would
            // spoil the division for dtm.
            f2 = std::max(eps * f2Start, f2);
            if (left > 0) {
                dtm = -f1 / f2;
                continue;
            }
            // After the last breakpoint a bounded path has nowhere to go, so the step is zero;
            // otherwise the free variables run on to the minimiser.
            dtm = bounded ? 0.0 : -f1 / f2;
            break;
        }
    }

    // A negative value means that the slope is already upward at the last breakpoint, and the
    // point stays there.
    dtm = std::max(dtm, 0.0);
    tsum += dtm;
    // The remaining variables still stand at x in xcp, so they take the whole time tsum in one
    // step, whereas cv already contains the earlier segments and needs dtm alone.
    blasDaxpy(zc, n, d, 1, xcp, 1, tsum);
    if (c > 0) blasDaxpy(zc, c2, p, 1, cv, 1, dtm);
    return 0;
}
