// Line search of the bounded quasi-Newton iteration: the first step is
// bounded by the box, each call takes one trial of a safeguarded
// interpolation search until the sufficient-decrease and curvature
// conditions hold (NEW_X) or no progress is possible (accepted as well).
// A trial with a non-finite f or slope halves the step toward the best step
// so far. Outcomes: FG_LNSRCH, NEW_X, or info -4 for an ascent direction.
#include "auglag/lbfgsb_line_search.h"

#include <algorithm>
#include <cmath>

#include "linalg/blas.h"

namespace {

// gamma of the cubic through two points with slopes a and b: s sqrt((th/s)^2 - (a/s)(b/s)),
// s = max(|th|, |a|, |b|); the radicand floored at 0 when asked.
double cubicGamma(double th, double a, double b, bool floorAtZero = false) {
    const double s = std::max({std::fabs(th), std::fabs(a), std::fabs(b)});
    const double rad = (th / s) * (th / s) - (a / s) * (b / s);
    return s * std::sqrt(floorAtZero ? std::max(0.0, rad) : rad);
}

constexpr double kFtol = 1e-3;          // sufficient decrease
constexpr double kGtol = 0.9;           // curvature
constexpr double kXtol = 0.1;           // relative width of the interval
constexpr double kStepMin = 0.0;
constexpr double kStepBoundMax = 1e10;
constexpr double kExtrapLower = 1.1;
constexpr double kExtrapUpper = 4.0;
constexpr double kBisectWidth = 0.66;   // of the width before last
constexpr double kBisect = 0.5;
constexpr double kTowardSty = 0.66;

// Safeguarded step of the interval (stx, sty) with the trial stp; updates
// the interval and sets stp to the next trial within [stpmin, stpmax].
void intervalStep(double &stx, double &fx, double &dx, double &sty, double &fy, double &dy,
                  double &stp, double fp, double dp, int32_t &bracketed, double stpmin,
                  double stpmax) {
    const double sgnd = dp * (dx / std::fabs(dx));
    double stpf;
    if (fp > fx) {
        // Higher function value: the minimum is bracketed.
        const double th = 3.0 * (fx - fp) / (stp - stx) + dx + dp;
        double gamma = cubicGamma(th, dx, dp);
        if (stp < stx) gamma = -gamma;
        const double r = ((gamma - dx) + th) / (((gamma - dx) + gamma) + dp);
        const double stpc = stx + r * (stp - stx);
        const double stpq = stx + ((dx / ((fx - fp) / (stp - stx) + dx)) / 2.0) * (stp - stx);
        stpf = std::fabs(stpc - stx) < std::fabs(stpq - stx) ? stpc : stpc + (stpq - stpc) / 2.0;
        bracketed = 1;
    } else if (sgnd < 0.0) {
        // Derivatives of opposite sign: bracketed.
        const double th = 3.0 * (fx - fp) / (stp - stx) + dx + dp;
        double gamma = cubicGamma(th, dx, dp);
        if (stp > stx) gamma = -gamma;
        const double r = ((gamma - dp) + th) / (((gamma - dp) + gamma) + dx);
        const double stpc = stp + r * (stx - stp);
        const double stpq = stp + (dp / (dp - dx)) * (stx - stp);
        stpf = std::fabs(stpc - stp) > std::fabs(stpq - stp) ? stpc : stpq;
        bracketed = 1;
    } else if (std::fabs(dp) < std::fabs(dx)) {
        // Same sign, decreasing magnitude of the derivative.
        const double th = 3.0 * (fx - fp) / (stp - stx) + dx + dp;
        double gamma = cubicGamma(th, dx, dp, true);
        if (stp > stx) gamma = -gamma;
        const double r = ((gamma - dp) + th) / ((gamma + (dx - dp)) + gamma);
        double stpc;
        if (r < 0.0 && gamma != 0.0)
            stpc = stp + r * (stx - stp);
        else if (stp > stx)
            stpc = stpmax;
        else
            stpc = stpmin;
        const double stpq = stp + (dp / (dp - dx)) * (stx - stp);
        if (bracketed) {
            stpf = std::fabs(stpc - stp) < std::fabs(stpq - stp) ? stpc : stpq;
            if (stp > stx)
                stpf = std::min(stp + kTowardSty * (sty - stp), stpf);
            else
                stpf = std::max(stp + kTowardSty * (sty - stp), stpf);
        } else {
            stpf = std::fabs(stpc - stp) > std::fabs(stpq - stp) ? stpc : stpq;
            stpf = std::max(stpmin, std::min(stpmax, stpf));
        }
    } else {
        // Same sign, the derivative does not decrease.
        if (bracketed) {
            const double th = 3.0 * (fp - fy) / (sty - stp) + dy + dp;
            double gamma = cubicGamma(th, dy, dp);
            if (stp > sty) gamma = -gamma;
            const double r = ((gamma - dp) + th) / (((gamma - dp) + gamma) + dy);
            stpf = stp + r * (sty - stp);
        } else {
            stpf = stp > stx ? stpmax : stpmin;
        }
    }
    if (fp > fx) {
        sty = stp;
        fy = fp;
        dy = dp;
    } else {
        if (sgnd < 0.0) {
            sty = stx;
            fy = fx;
            dy = dx;
        }
        stx = stp;
        fx = fp;
        dx = dp;
    }
    stp = stpf;
}

}  // namespace

void lbfgsbSearchStep(double f, double g, double *alpha, double stpmin, double stpmax,
                      LbfgsbTask *lsState, LbfgsbLineSearchState *ls) {
    double &stp = *alpha;
    if (*lsState == LbfgsbTask::START) {
        if (stp < stpmin || stp > stpmax || g >= 0.0 || stpmax < stpmin) {
            *lsState = LbfgsbTask::ERROR;
            return;
        }
        ls->bracketed = 0;
        ls->stage = 1;
        ls->finit = f;
        ls->ginit = g;
        ls->gtest = kFtol * g;
        ls->width = stpmax - stpmin;
        ls->width1 = 2.0 * ls->width;
        ls->stx = 0.0;
        ls->fx = f;
        ls->gx = g;
        ls->sty = 0.0;
        ls->fy = f;
        ls->gy = g;
        ls->stmin = 0.0;
        ls->stmax = stp + kExtrapUpper * stp;
        *lsState = LbfgsbTask::FG;
        return;
    }
    const double ftest = ls->finit + stp * ls->gtest;
    if (ls->stage == 1 && f <= ftest && g >= 0.0) ls->stage = 2;

    bool warn = false;
    if (ls->bracketed && (stp <= ls->stmin || stp >= ls->stmax)) warn = true;
    if (ls->bracketed && ls->stmax - ls->stmin <= kXtol * ls->stmax) warn = true;
    if (stp == stpmax && f <= ftest && g <= ls->gtest) warn = true;
    if (stp == stpmin && (f > ftest || g >= ls->gtest)) warn = true;
    if (warn) *lsState = LbfgsbTask::WARNING;
    if (f <= ftest && std::fabs(g) <= kGtol * (-ls->ginit)) *lsState = LbfgsbTask::CONVERGENCE;
    if (*lsState == LbfgsbTask::WARNING || *lsState == LbfgsbTask::CONVERGENCE) return;

    if (ls->stage == 1 && f <= ls->fx && f > ftest) {
        // Interval step on the modified function f(a) - a gtest.
        const double gt = ls->gtest;
        const double fm = f - stp * gt;
        double fxm = ls->fx - ls->stx * gt, fym = ls->fy - ls->sty * gt;
        const double gm = g - gt;
        double gxm = ls->gx - gt, gym = ls->gy - gt;
        intervalStep(ls->stx, fxm, gxm, ls->sty, fym, gym, stp, fm, gm, ls->bracketed,
                     ls->stmin, ls->stmax);
        ls->fx = fxm + ls->stx * gt;
        ls->fy = fym + ls->sty * gt;
        ls->gx = gxm + gt;
        ls->gy = gym + gt;
    } else {
        intervalStep(ls->stx, ls->fx, ls->gx, ls->sty, ls->fy, ls->gy, stp, f, g, ls->bracketed,
                     ls->stmin, ls->stmax);
    }

    if (ls->bracketed) {
        if (std::fabs(ls->sty - ls->stx) >= kBisectWidth * ls->width1)
            stp = ls->stx + kBisect * (ls->sty - ls->stx);
        ls->width1 = ls->width;
        ls->width = std::fabs(ls->sty - ls->stx);
        ls->stmin = std::min(ls->stx, ls->sty);
        ls->stmax = std::max(ls->stx, ls->sty);
    } else {
        ls->stmin = stp + kExtrapLower * (stp - ls->stx);
        ls->stmax = stp + kExtrapUpper * (stp - ls->stx);
    }
    stp = std::min(std::max(stp, stpmin), stpmax);
    if (ls->bracketed &&
        (stp <= ls->stmin || stp >= ls->stmax || ls->stmax - ls->stmin <= kXtol * ls->stmax))
        stp = ls->stx;
    *lsState = LbfgsbTask::FG;
}

void lbfgsbLineSearch(ZV_context *zc, int n, const double *l, const double *u, const int *kinds,
                      double *x, double f, const double *g, const double *d, double *r,
                      double *t, const double *z, LbfgsbTask *task, LbfgsbTask *lsState,
                      LbfgsbState *st) {
    if (*task != LbfgsbTask::FG_LNSRCH) {
        st->dtd = blasDdot(zc, n, d, 1, d, 1);
        st->dNorm = std::sqrt(st->dtd);
        st->stepBound = kStepBoundMax;
        if (st->constrained) {
            if (st->iter == 0) {
                st->stepBound = 1.0;
            } else {
                for (int i = 0; i < n; ++i)
                    st->stepBound =
                        lbfgsbStepToBound(kinds[i], x[i], d[i], l[i], u[i], st->stepBound);
            }
        }
        st->alpha = (st->iter == 0 && !st->boxed) ? std::min(1.0 / st->dNorm, st->stepBound) : 1.0;
        blasDcopy(zc, n, x, 1, t, 1);
        blasDcopy(zc, n, g, 1, r, 1);
        st->fOld = f;
        st->trials = 0;
        st->backtracks = 0;
        *lsState = LbfgsbTask::START;
    }

    st->gd = blasDdot(zc, n, g, 1, d, 1);
    if (st->trials == 0) {
        st->gdOld = st->gd;
        // Not a descent direction (a NaN slope included): nothing to search.
        if (!(st->gd < 0.0)) {
            st->info = LBFGSB_INFO_ASCENT;
            return;
        }
    }

    if (*lsState != LbfgsbTask::START && !(std::isfinite(f) && std::isfinite(st->gd))) {
        // No interpolation through a non-finite value: halve the step toward
        // the best step so far and try again.
        st->alpha = st->ls.stx + kBisect * (st->alpha - st->ls.stx);
    } else {
        lbfgsbSearchStep(f, st->gd, &st->alpha, kStepMin, st->stepBound, lsState, &st->ls);
    }

    if (*lsState != LbfgsbTask::WARNING && *lsState != LbfgsbTask::CONVERGENCE) {
        *task = LbfgsbTask::FG_LNSRCH;
        ++st->trials;
        st->backtracks = st->trials - 1;
        if (st->alpha == 1.0) {
            blasDcopy(zc, n, z, 1, x, 1);
        } else {
            for (int i = 0; i < n; ++i) x[i] = st->alpha * d[i] + t[i];
        }
    } else {
        *task = LbfgsbTask::NEW_X;
    }
}
