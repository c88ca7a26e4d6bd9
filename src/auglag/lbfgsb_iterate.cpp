// The bounded limited-memory quasi-Newton iteration by reverse
// communication: each pass finds the generalized Cauchy point, improves it
// over the free variables, searches along d = z - x and stores the new
// correction pair. Outcomes are task codes: FG_START / FG_LNSRCH (evaluate),
// NEW_X (accepted), CONV_PGTOL, CONV_REL_REDUCTION, ABNORMAL_LNSRCH, ERROR.
#include "auglag/lbfgsb_iterate.h"

#include <algorithm>
#include <cmath>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_line_search.h"
#include "auglag/lbfgsb_matrices.h"
#include "auglag/lbfgsb_subspace.h"
#include "linalg/blas.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;  // 2^-52
// The line search sets backtracks to trials - 1 when it prepares a trial, so the limit is met as
// the 21st trial is set up, after 20 evaluations.
constexpr int kMaxBacktracks = 20;

// With pairs 0 and theta 1 the quasi-Newton model is the identity again. info is cleared too,
// since a leftover value would make the test after the line search give up. iter and the index
// lists stay.
void resetMemory(LbfgsbState *st) {
    st->info = 0;
    st->pairs = 0;
    st->head = 0;
    st->theta = 1.0;
    st->updates = 0;
    st->updated = 0;
}

bool badInput(int n, int m, const double *l, const double *u, const int *kinds, double factr) {
    // The negated comparison also rejects a NaN factr.
    if (n < 1 || m < 1 || !(factr >= 0.0)) return true;
    for (int i = 0; i < n; ++i) {
        if (kinds[i] < LBFGSB_FREE || kinds[i] > LBFGSB_UPPER) return true;
        if (kinds[i] == LBFGSB_BOTH && l[i] > u[i]) return true;
    }
    return false;
}

// Moves x into the box before the first evaluation, so the caller evaluates f and g at the
// projected point, and clears all state left from an earlier run.
void startRun(int n, double *x, const double *l, const double *u, const int *kinds,
              double factr, int *where, LbfgsbState *st) {
    *st = LbfgsbState{};
    st->eps = kEps;
    st->head = 0;
    st->theta = 1.0;
    st->nfree = n;
    // Relative reduction at which the run stops: factr = 1e7 gives about 2.2e-9.
    st->tol = factr * kEps;
    bool constrained = false, boxed = true;
    for (int i = 0; i < n; ++i) {
        const int kind = kinds[i];
        if (lbfgsbHasLower(kind) && x[i] < l[i])
            x[i] = l[i];
        else if (lbfgsbHasUpper(kind) && x[i] > u[i])
            x[i] = u[i];
        // badInput has already refused l > u, so a width <= 0 here means l == u and the variable
        // can't move.
        if (kind == LBFGSB_FREE)
            where[i] = LBFGSB_UNBOUNDED;
        else if (kind == LBFGSB_BOTH && u[i] - l[i] <= 0.0)
            where[i] = LBFGSB_FIXED;
        else
            where[i] = LBFGSB_INSIDE;
        constrained = constrained || kind != LBFGSB_FREE;
        // boxed stays true only if each variable has both bounds; the line search then tries the
        // full step even at iteration 0.
        boxed = boxed && kind == LBFGSB_BOTH;
    }
    st->constrained = constrained;
    st->boxed = boxed;
}

// Lists the variables that left and entered the free set at the Cauchy
// point and rebuilds the index list; true when K must be formed again.
bool updateFreeSet(int n, const LbfgsbIndexWork &iw, LbfgsbState *st) {
    // enterList is filled from both ends: entering variables from the front, leaving ones from the
    // back down. With n = 5, one entering and two leaving, they occupy [0] and [3..4], and
    // leavePos is 3.
    st->enterCount = 0;
    st->leavePos = n;
    // index still holds the partition of the previous pass here, which is why the comparison must
    // precede the rebuild below. At iteration 0 there is no earlier partition to compare.
    if (st->iter > 0 && st->constrained) {
        for (int i = 0; i < st->nfree; ++i) {
            const int k = iw.index[i];
            if (iw.where[k] > 0) iw.enterList[--st->leavePos] = k;
        }
        for (int i = st->nfree; i < n; ++i) {
            const int k = iw.index[i];
            if (iw.where[k] <= 0) iw.enterList[st->enterCount++] = k;
        }
    }
    // K depends on the free set and the stored pairs; if neither changed, the existing factor is
    // reused.
    const bool rebuild = st->leavePos < n || st->enterCount > 0 || st->updated;
    // Free variables go to the front in ascending order, the others to the back in descending
    // order. With n = 4 and only variable 1 at a bound, index becomes 0, 2, 3, 1 and nfree is 3.
    int nfree = 0, active = n;
    for (int i = 0; i < n; ++i) {
        if (iw.where[i] <= 0)
            iw.index[nfree++] = i;
        else
            iw.index[--active] = i;
    }
    st->nfree = nfree;
    return rebuild;
}

// One search direction: z from the Cauchy point and the subspace step,
// then d = z - x. A numerical breakdown drops the memory and repeats.
void searchDirection(ZV_context *zc, int n, int m, const double *x, const double *l,
                     const double *u, const int *kinds, const double *g, const LbfgsbWork &w,
                     const LbfgsbIndexWork &iw, LbfgsbState *st) {
    for (;;) {
        bool rebuild;
        // Without bounds no Cauchy point is needed and the subspace step starts from x. The first
        // pass has no pairs and takes the other branch, so index is already filled by then.
        if (!st->constrained && st->pairs > 0) {
            blasDcopy(zc, n, x, 1, w.z, 1);
            rebuild = st->updated;
        } else {
            const int info = lbfgsbCauchy(zc, n, x, l, u, kinds, g, iw.enterList, iw.where, w.tv,
                                          w.d, w.z, m, w.y, w.s, w.sy, w.t, st->theta, st->pairs,
                                          st->head, w.scratch, w.scratch + 2 * m,
                                          w.scratch + 4 * m, w.scratch + 6 * m, st->pgNorm,
                                          st->eps);
            if (info != 0) {
                resetMemory(st);
                continue;
            }
            rebuild = updateFreeSet(n, iw, st);
        }
        // With no free variable or no stored pair, the Cauchy point itself serves as z. This also
        // means a repeat after a reset skips the subspace step.
        if (st->nfree > 0 && st->pairs > 0) {
            int info = 0;
            if (rebuild)
                info = lbfgsbFormK(zc, n, st->nfree, iw.index, st->enterCount, st->leavePos,
                                   iw.enterList, st->updates, st->updated, w.k, w.kBuild, m, w.s,
                                   w.y, w.sy, st->theta, st->pairs, st->head);
            if (info == 0)
                info = lbfgsbReducedGradient(zc, n, m, x, g, w.s, w.y, w.sy, w.t, w.z, w.r,
                                             w.scratch, iw.index, st->theta, st->pairs,
                                             st->head, st->nfree, st->constrained);
            if (info == 0)
                info = lbfgsbSubspaceMin(zc, n, m, st->nfree, iw.index, l, u, kinds, w.z, w.r,
                                         w.xp, w.s, w.y, st->theta, x, g, st->pairs, st->head,
                                         w.scratch, w.k);
            if (info != 0) {
                st->info = info;
                resetMemory(st);
                continue;
            }
        }
        for (int i = 0; i < n; ++i) w.d[i] = w.z[i] - x[i];
        return;
    }
}

// Where a call enters the loop of lbfgsbIterate. One turn runs in the order Tests, Pass,
// LineSearch.
enum class Step { Pass, LineSearch, Tests };

}  // namespace

// Each gradient component is cut to the room left in the descent direction. For g = -3, x = 1 and
// u = 1.5 it counts as -0.5; at x = u it counts as 0, so a bound that blocks descent doesn't
// prevent convergence.
double lbfgsbProjectedGradientNorm(int n, const double *x, const double *l, const double *u,
                                   const int *kinds, const double *g) {
    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
        double q = g[i];
        const int kind = kinds[i];
        if (q < 0.0) {
            if (lbfgsbHasUpper(kind)) q = std::max(x[i] - u[i], q);
        } else if (lbfgsbHasLower(kind)) {
            q = std::min(x[i] - l[i], q);
        }
        norm = std::max(norm, std::fabs(q));
    }
    return norm;
}

void lbfgsbIterate(ZV_context *zc, int n, int m, double *x, const double *l, const double *u,
                   const int *kinds, double *f, double *g, double factr, double pgtol,
                   const LbfgsbWork &w, const LbfgsbIndexWork &iw, LbfgsbTask *task,
                   LbfgsbTask *lsState, LbfgsbState *st) {
    Step step;
    switch (*task) {
    case LbfgsbTask::START:
        if (badInput(n, m, l, u, kinds, factr)) {
            *task = LbfgsbTask::ERROR;
            return;
        }
        startRun(n, x, l, u, kinds, factr, iw.where, st);
        *task = LbfgsbTask::FG_START;
        return;
    case LbfgsbTask::FG_START:
        st->pgNorm = lbfgsbProjectedGradientNorm(n, x, l, u, kinds, g);
        if (st->pgNorm <= pgtol) {
            *task = LbfgsbTask::CONV_PGTOL;
            return;
        }
        step = Step::Pass;
        break;
    case LbfgsbTask::FG_LNSRCH:
        step = Step::LineSearch;
        break;
    case LbfgsbTask::NEW_X:
        step = Step::Tests;
        break;
    default:
        return;  // the run has ended
    }

    // A second turn happens only after a failed search drops the pairs. With none left, another
    // failure ends the run, so a call makes at most two turns.
    for (;;) {
        if (step == Step::Tests) {
            if (st->pgNorm <= pgtol) {
                *task = LbfgsbTask::CONV_PGTOL;
                return;
            }
            // The floor of 1.0 turns the test into an absolute one when both values of f are
            // small.
            const double scale = std::max({std::fabs(st->fOld), std::fabs(*f), 1.0});
            if (st->fOld - *f <= st->tol * scale) {
                *task = LbfgsbTask::CONV_REL_REDUCTION;
                return;
            }
            // r becomes y = the gradient change, d becomes s = the step.
            for (int i = 0; i < n; ++i) w.r[i] = g[i] - w.r[i];
            const double rr = blasDdot(zc, n, w.r, 1, w.r, 1);
            double dr, ddum;
            // gd and gdOld are slopes along the unscaled d, while s = alpha d, so s'y needs the
            // factor alpha. With alpha = 0.5, gd = -1 and gdOld = -4, dr is 1.5 and ddum is 2.
            if (st->alpha == 1.0) {
                dr = st->gd - st->gdOld;
                ddum = -st->gdOld;
            } else {
                dr = (st->gd - st->gdOld) * st->alpha;
                blasDscal(zc, n, w.d, 1, st->alpha);
                ddum = -st->gdOld * st->alpha;
            }
            // gdOld is negative, so ddum is positive and a stored pair has s'y > 0, which the
            // positive definite model relies on.
            if (dr <= st->eps * ddum) {
                st->updated = 0;  // curvature too small: keep the old pairs
            } else {
                st->updated = 1;
                ++st->updates;
                lbfgsbUpdatePairs(zc, n, m, w.s, w.y, w.sy, w.ss, w.d, w.r, &st->tail,
                                  st->updates, &st->pairs, &st->head, &st->theta, rr, dr,
                                  st->alpha, st->dtd);
                // T uses the pair count and theta just changed by lbfgsbUpdatePairs, so it must be
                // formed afterwards.
                st->info = lbfgsbFormT(zc, m, w.t, w.sy, w.ss, st->pairs, st->theta);
                if (st->info != 0) resetMemory(st);
            }
            step = Step::Pass;
        }
        if (step == Step::Pass) {
            searchDirection(zc, n, m, x, l, u, kinds, g, w, iw, st);
            step = Step::LineSearch;
        }
        // Step::LineSearch
        lbfgsbLineSearch(zc, n, l, u, kinds, x, *f, g, w.d, w.r, w.tv, w.z, task, lsState, st);
        if (st->info != 0 || st->backtracks >= kMaxBacktracks) {
            // Returns to the start of the search: tv and r hold the x and g saved there, and fOld
            // the matching f, so no new evaluation is needed.
            blasDcopy(zc, n, w.tv, 1, x, 1);
            blasDcopy(zc, n, w.r, 1, g, 1);
            *f = st->fOld;
            // The failed direction already came from an empty memory, so repeating it would gain
            // nothing.
            if (st->pairs == 0) {
                *task = LbfgsbTask::ABNORMAL_LNSRCH;
                return;
            }
            // Any task other than FG_LNSRCH makes lbfgsbLineSearch begin a new search; the restart
            // code set here doesn't reach the caller.
            resetMemory(st);
            *task = LbfgsbTask::RESTART_FROM_LNSRCH;
            step = Step::Pass;
            continue;
        }
        if (*task == LbfgsbTask::FG_LNSRCH) return;
        ++st->iter;
        // Stored now for the convergence test and the Cauchy search of the next call, so the
        // caller sees each accepted point as NEW_X before the run can end there.
        st->pgNorm = lbfgsbProjectedGradientNorm(n, x, l, u, kinds, g);
        return;  // NEW_X
    }
}
