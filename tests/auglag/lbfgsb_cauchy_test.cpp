// The Cauchy point against a dense walk along the projected path, and the
// subspace step's projection and back-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "auglag/lbfgsb_cauchy.h"
#include "auglag/lbfgsb_matrices.h"
#include "auglag/lbfgsb_subspace.h"
#include "auglag/lbfgsb_types.h"
#include "lbfgsb_driver.h"
#include "linalg/random.h"

using namespace lbfgsb_test;

namespace {

// Checks two kernels of the bounded quasi-Newton step against independent arithmetic. The Cauchy
// test draws a point, box and gradient for each case, takes the model Hessian from PairMemory
// through denseHessian, walks the path with denseCauchy, then compares the point, the bound status
// and the accumulated W'(xcp - x). The subspace test runs the solver twice from the same start: a
// zero gradient reveals the step and its projection, and a gradient built from that projection
// then forces the back-off. Seeds are fixed and draws are sequential, so an added draw shifts the
// data after it.
constexpr double kInf = std::numeric_limits<double>::infinity();

// First local minimiser of g'(z - x) + (z - x)'B(z - x)/2 along P(x - t g),
// walking the segments between sorted breakpoints with dense algebra.
std::vector<double> denseCauchy(const std::vector<double> &x, const std::vector<double> &l,
                                const std::vector<double> &u, const std::vector<int> &kinds,
                                const std::vector<double> &g, const Dense &B) {
    const int n = int(x.size());
    // Breakpoint of each variable: the t at which x - t g meets the bound it heads for, infinite
    // if there is none. With x = 0.5, l = 0.2 and g = 1.5 it is 0.3 / 1.5 = 0.2.
    std::vector<double> tb(n, kInf);
    for (int i = 0; i < n; ++i) {
        if (lbfgsbHasLower(kinds[i]) && g[i] > 0.0) tb[i] = (x[i] - l[i]) / g[i];
        if (lbfgsbHasUpper(kinds[i]) && g[i] < 0.0) tb[i] = (u[i] - x[i]) / -g[i];
        if (g[i] == 0.0) tb[i] = 0.0;
    }
    std::vector<double> p = x;
    double t0 = 0.0;
    for (;;) {
        std::vector<double> dir(n, 0.0);
        double tnext = kInf;
        // A variable whose breakpoint is at or before t0 keeps dir 0 and stays where it stopped.
        for (int i = 0; i < n; ++i)
            if (tb[i] > t0) {
                dir[i] = -g[i];
                tnext = std::min(tnext, tb[i]);
            }
        double slope = 0.0, curv = 0.0;
        for (int i = 0; i < n; ++i) {
            double bp = 0.0, bd = 0.0;
            for (int j = 0; j < n; ++j) {
                bp += B(i, j) * (p[j] - x[j]);
                bd += B(i, j) * dir[j];
            }
            slope += (g[i] + bp) * dir[i];
            curv += dir[i] * bd;
        }
        // Once no variable can move, dir and the slope are zero, so this returns before a division
        // by zero curvature.
        if (slope >= 0.0) return p;
        const double tau = -slope / curv;
        // A minimiser at or past the next breakpoint is not taken here: the walk moves to the
        // breakpoint and the next segment decides. With tnext infinite, positive curvature ends
        // the loop here.
        if (tau < tnext - t0) {
            for (int i = 0; i < n; ++i) p[i] += tau * dir[i];
            return p;
        }
        for (int i = 0; i < n; ++i) {
            if (dir[i] == 0.0) continue;
            // Assign the bound itself instead of adding the step, so rounding can't leave the
            // variable slightly off it.
            if (tb[i] == tnext)
                p[i] = dir[i] > 0.0 ? u[i] : l[i];
            else
                p[i] += (tnext - t0) * dir[i];
        }
        t0 = tnext;
    }
}

struct CauchyCase {
    std::string name;
    int pairs;
    double boxLo, boxHi;  // half-widths of the boxes
    bool allBoxed;
};

}  // namespace

TEST(LbfgsbCauchy, MatchesADenseWalkAlongTheProjectedPath) {
    const int n = 10, m = 4;
    const std::vector<CauchyCase> cases = {
        {"steepest descent, mixed bounds", 0, 0.05, 2.0, false},
        {"two pairs, mixed bounds", 2, 0.002, 0.05, false},
        {"four pairs, mixed bounds", 4, 0.002, 0.05, false},
        {"three pairs, every breakpoint passed", 3, 0.001, 0.01, true},
    };
    for (const CauchyCase &cc : cases) {
        SCOPED_TRACE(cc.name);
        PairMemory mem(n, m, 77);
        for (int k = 0; k < cc.pairs; ++k) mem.add();
        int32_t seed = 31;
        std::vector<double> x(n), l(n, 0.0), u(n, 0.0), g(n);
        std::vector<int> kinds(n), where(n, LBFGSB_INSIDE);
        for (int i = 0; i < n; ++i) {
            // Variables 2 and 6 get the same kind, since both give 2 under i % 4. That kind needs
            // a lower and an upper bound for the two placements below to work.
            kinds[i] = cc.allBoxed ? LBFGSB_BOTH : i % 4;
            x[i] = 2.0 * randomUniform(&seed) - 1.0;
            g[i] = 4.0 * randomUniform(&seed) - 2.0;
            const double w = cc.boxLo + (cc.boxHi - cc.boxLo) * randomUniform(&seed);
            l[i] = x[i] - w * randomUniform(&seed);
            u[i] = x[i] + w * randomUniform(&seed);
            // The rest enter as inside, even the two put on a bound below, so the AT_LOWER and
            // AT_UPPER expected later have to come from the call.
            if (kinds[i] == LBFGSB_FREE) where[i] = LBFGSB_UNBOUNDED;
        }
        if (!cc.allBoxed) {
            // One variable on its lower bound pushed outwards, one on its
            // upper bound likewise.
            x[2] = l[2];
            // A positive gradient at the lower bound gives the breakpoint 0 / 1.5 = 0, so this
            // variable must not move at all.
            g[2] = 1.5;
            x[6] = u[6];
            g[6] = -1.0;
        }
        Dense B(n, n);
        for (int i = 0; i < n; ++i) B(i, i) = 1.0;
        if (mem.c > 0) B = denseHessian(mem.pairsS(), mem.pairsY(), mem.theta);
        const std::vector<double> ref = denseCauchy(x, l, u, kinds, g, B);

        std::vector<int> order(n);
        // scratch is split into four blocks of 2m; the last check reads the second one back.
        std::vector<double> times(n), d(n), xcp(n), scratch(8 * m);
        double pg = 0.0;
        for (double e : g) pg = std::max(pg, std::fabs(e));
        ASSERT_EQ(lbfgsbCauchy(nullptr, n, x.data(), l.data(), u.data(), kinds.data(), g.data(),
                               order.data(), where.data(), times.data(), d.data(), xcp.data(), m,
                               mem.Y.data(), mem.S.data(), mem.sy.data(), mem.T.data(),
                               mem.theta, mem.c, mem.head, scratch.data(),
                               scratch.data() + 2 * m, scratch.data() + 4 * m,
                               scratch.data() + 6 * m, pg, 2.220446049250313e-16),
                  0);
        int atBound = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(xcp[i], ref[i], 1e-12 * std::max(1.0, std::fabs(ref[i]))) << i;
            if (where[i] == LBFGSB_AT_LOWER) {
                // Exact equality: a stopped variable must hold the bound itself, not a sum that
                // comes close.
                EXPECT_EQ(xcp[i], l[i]);
            }
            if (where[i] == LBFGSB_AT_UPPER) {
                EXPECT_EQ(xcp[i], u[i]);
            }
            if (where[i] == LBFGSB_AT_LOWER || where[i] == LBFGSB_AT_UPPER) ++atBound;
        }
        if (cc.allBoxed) {
            EXPECT_EQ(atBound, n);
        } else {
            EXPECT_EQ(where[2], LBFGSB_AT_LOWER);
            EXPECT_EQ(where[6], LBFGSB_AT_UPPER);
            EXPECT_GE(atBound, 4);  // breakpoints passed beyond the two above
        }
        // cv = W'(xcp - x), W = [Y, theta S].
        if (mem.c > 0) {
            // The Y products come first and the theta S products follow after c entries, not m.
            // With m = 4 and c = 2 they start at scratch[8] and scratch[10].
            const Dense S = mem.pairsS(), Y = mem.pairsY();
            for (int j = 0; j < mem.c; ++j) {
                double wy = 0.0, ws = 0.0;
                for (int i = 0; i < n; ++i) {
                    wy += Y(i, j) * (xcp[i] - x[i]);
                    ws += mem.theta * S(i, j) * (xcp[i] - x[i]);
                }
                EXPECT_NEAR(scratch[2 * m + j], wy, 1e-12);
                EXPECT_NEAR(scratch[2 * m + mem.c + j], ws, 1e-12);
            }
        }
    }
}

TEST(LbfgsbSubspace, UphillProjectionIsCutAtTheFirstBound) {
    const int n = 6, m = 3;
    PairMemory mem(n, m, 13);
    // K and build are square of order 2m. build lives outside the loop, so its contents carry over
    // from the first pair's call to the second's.
    std::vector<double> K(4 * m * m), build(4 * m * m, 0.0);
    std::vector<int> index(n), enterList(n);
    for (int i = 0; i < n; ++i) index[i] = i;
    for (int k = 0; k < 2; ++k) {
        mem.add();
        ASSERT_EQ(lbfgsbFormK(nullptr, n, n, index.data(), 0, n, enterList.data(), mem.updates,
                              1, K.data(), build.data(), m, mem.S.data(), mem.Y.data(),
                              mem.sy.data(), mem.theta, mem.c, mem.head),
                  0);
    }
    std::vector<double> x(n), l(n), u(n), r0(n);
    const std::vector<int> kinds(n, LBFGSB_BOTH);
    int32_t seed = 8;
    for (int i = 0; i < n; ++i) {
        x[i] = randomUniform(&seed);
        l[i] = x[i] - 0.02 - 0.05 * randomUniform(&seed);
        u[i] = x[i] + 0.02 + 0.05 * randomUniform(&seed);
        r0[i] = 2.0 * randomUniform(&seed) - 1.0;
    }
    // Run once with a zero gradient: the projected point is kept (slope 0).
    std::vector<double> z = x, r = r0, xp(n), wv(2 * m), zero(n, 0.0);
    ASSERT_EQ(lbfgsbSubspaceMin(nullptr, n, m, n, index.data(), l.data(), u.data(), kinds.data(),
                                z.data(), r.data(), xp.data(), mem.S.data(), mem.Y.data(),
                                mem.theta, x.data(), zero.data(), mem.c, mem.head, wv.data(),
                                K.data()),
              0);
    // The call overwrote r with the step and z with the resulting point. Both are saved because
    // the second run refills the same buffers.
    const std::vector<double> step = r, projected = z;
    int clipped = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(projected[i], std::min(u[i], std::max(l[i], x[i] + step[i])));
        if (projected[i] == l[i] || projected[i] == u[i]) ++clipped;
    }
    ASSERT_GT(clipped, 0);

    // With g = projected - x the projected point points uphill: back off
    // along the step to the first bound.
    std::vector<double> g(n);
    // This makes g'(projected - x) a sum of squares, positive because at least one variable was
    // clipped away from x, whatever the stored pairs are.
    for (int i = 0; i < n; ++i) g[i] = projected[i] - x[i];
    z = x;
    r = r0;
    ASSERT_EQ(lbfgsbSubspaceMin(nullptr, n, m, n, index.data(), l.data(), u.data(), kinds.data(),
                                z.data(), r.data(), xp.data(), mem.S.data(), mem.Y.data(),
                                mem.theta, x.data(), g.data(), mem.c, mem.head, wv.data(),
                                K.data()),
              0);
    // Largest fraction of the step that stays in the box. A component with x = 0.5, u = 0.55 and
    // step 0.2 allows 0.05 / 0.2 = 0.25; the smallest such ratio wins and names the blocking
    // variable.
    double alpha = 1.0;
    int blocking = -1;
    for (int i = 0; i < n; ++i) {
        const double gap = step[i] > 0.0 ? u[i] - x[i] : l[i] - x[i];
        if (gap / step[i] < alpha) {
            alpha = gap / step[i];
            blocking = i;
        }
    }
    ASSERT_GE(blocking, 0);
    for (int i = 0; i < n; ++i) {
        if (i == blocking) {
            // The blocking variable must equal its bound exactly, while the others are only scaled
            // by alpha and so compared with a rounding tolerance.
            EXPECT_EQ(z[i], step[i] > 0.0 ? u[i] : l[i]);
        } else {
            EXPECT_NEAR(z[i], x[i] + alpha * step[i], 1e-15);
        }
        EXPECT_GE(z[i], l[i]);
        EXPECT_LE(z[i], u[i]);
    }
}
