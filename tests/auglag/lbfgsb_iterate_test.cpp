// The bounded quasi-Newton iteration end to end through its reverse
// communication on problems with known minimisers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "auglag/lbfgsb_iterate.h"
#include "lbfgsb_driver.h"
#include "linalg/random.h"

using namespace lbfgsb_test;

namespace {

// Runs the whole iteration through runLbfgsb on small problems and checks the final task, the
// final point and, where it matters, the returned tasks or the state along the way. The builders
// return a BoxProblem whose objective is a closure that fills the gradient and returns the value.
// Several tests add an observer that writes to local variables at each return, before the driver
// evaluates, and these are checked after the run. maxAbsDiff takes its length from the first
// argument, so the second must be at least as long.
double maxAbsDiff(const std::vector<double> &a, const std::vector<double> &b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

BoxProblem rosenbrock(bool capX1) {
    BoxProblem p;
    p.n = 2;
    p.l = {0.0, 0.0};
    p.u = {0.5, 0.0};
    // Only the kind switches the cap on; the bound arrays are filled either way and entries that
    // the kind does not use have no effect. With x[0] held at 0.5 the best x[1] is 0.5 * 0.5 =
    // 0.25.
    p.kinds = {capX1 ? LBFGSB_UPPER : LBFGSB_FREE, LBFGSB_FREE};
    p.fg = [](const double *x, double *g) {
        const double a = x[1] - x[0] * x[0], b = 1.0 - x[0];
        g[0] = -400.0 * x[0] * a - 2.0 * b;
        g[1] = 200.0 * a;
        return 100.0 * a * a + b * b;
    };
    return p;
}

// 0.5 x'Ax + b'x on [0, 1]^50 with the minimiser x*: 15 variables at 0 with
// a positive gradient, 15 at 1 with a negative one, 20 inside.
struct BoxQp {
    BoxProblem prob;
    std::vector<double> xstar;
};

BoxQp boxQp() {
    const int n = 50;
    int32_t seed = 4711;
    const Dense A = randomSpd(n, 1.0, 50.0, &seed);
    BoxQp q;
    q.xstar.resize(n);
    std::vector<double> lambda(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // lambda is the gradient wanted at the minimiser. Keeping it at least 0.5 away from zero
        // on the bounds, and the inner variables between 0.1 and 0.9, leaves no doubt about which
        // bounds are active.
        if (i < 15) {
            q.xstar[i] = 0.0;
            lambda[i] = 0.5 + randomUniform(&seed);
        } else if (i < 30) {
            q.xstar[i] = 1.0;
            lambda[i] = -0.5 - randomUniform(&seed);
        } else {
            q.xstar[i] = 0.1 + 0.8 * randomUniform(&seed);
        }
    }
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) {
        double ax = 0.0;
        for (int j = 0; j < n; ++j) ax += A(i, j) * q.xstar[j];
        // Makes the gradient A x* + b equal lambda. With lambda = 0.7 and ax = 2.0, b is -1.3 and
        // the gradient comes back as 0.7.
        b[i] = lambda[i] - ax;
    }
    q.prob.n = n;
    q.prob.l.assign(n, 0.0);
    q.prob.u.assign(n, 1.0);
    q.prob.kinds.assign(n, LBFGSB_BOTH);
    // Captured by value, since the closure outlives these locals.
    q.prob.fg = [A, b, n](const double *x, double *g) {
        double f = 0.0;
        for (int i = 0; i < n; ++i) {
            double ax = 0.0;
            for (int j = 0; j < n; ++j) ax += A(i, j) * x[j];
            g[i] = ax + b[i];
            // The value takes half of ax but the gradient takes all of it, so one product serves
            // both.
            f += x[i] * (0.5 * ax + b[i]);
        }
        return f;
    };
    return q;
}

// sum (x_i - c_i)^2 with every c_i beyond a bound of its variable.
BoxProblem allAtBounds() {
    BoxProblem p;
    p.n = 6;
    // One-sided variables carry an arbitrary value on the other side: u[0] = 0 lies below l[0] = 1
    // and must not be read as an empty box.
    p.kinds = {LBFGSB_LOWER, LBFGSB_UPPER, LBFGSB_BOTH, LBFGSB_BOTH, LBFGSB_LOWER, LBFGSB_UPPER};
    p.l = {1.0, 0.0, -1.0, -2.0, -3.0, 0.0};
    p.u = {0.0, 2.0, 1.0, 2.0, 0.0, -1.0};
    // The terms are separable, so each variable stops at the bound nearest its c: -1 lies below
    // l[0] = 1 and gives 1, 5 lies above u[1] = 2 and gives 2.
    const std::vector<double> c = {-1.0, 5.0, -4.0, 3.0, -7.0, 2.0};
    p.fg = [c](const double *x, double *g) {
        double f = 0.0;
        for (int i = 0; i < 6; ++i) {
            g[i] = 2.0 * (x[i] - c[i]);
            f += (x[i] - c[i]) * (x[i] - c[i]);
        }
        return f;
    };
    return p;
}

}  // namespace

TEST(LbfgsbIterate, ReachesKnownMinimisers) {
    const BoxQp qp = boxQp();
    struct Case {
        std::string name;
        BoxProblem prob;
        std::vector<double> x0, xstar;
        double pgtol, factr;
    };
    // factr is 0 or very small so that the stop on a small decrease in f does not come before the
    // projected gradient test, which the check on CONV_PGTOL relies on.
    const std::vector<Case> cases = {
        {"box QP", qp.prob, std::vector<double>(50, 0.5), qp.xstar, 1e-7, 0.0},
        {"Rosenbrock", rosenbrock(false), {-1.2, 1.0}, {1.0, 1.0}, 1e-9, 10.0},
        {"Rosenbrock x1 <= 0.5", rosenbrock(true), {-1.2, 1.0}, {0.5, 0.25}, 1e-9, 10.0},
        {"all at bounds", allAtBounds(), {0.5, 1.0, 0.0, 0.0, -1.0, -2.0},
         {1.0, 2.0, -1.0, 2.0, -3.0, -1.0}, 1e-9, 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunSettings set;
        set.m = 5;
        set.factr = c.factr;
        set.pgtol = c.pgtol;
        const RunResult r = runLbfgsb(c.prob, c.x0, set);
        EXPECT_EQ(r.task, LbfgsbTask::CONV_PGTOL);
        EXPECT_LE(maxAbsDiff(r.x, c.xstar), 1e-6);
        ASSERT_GE(r.tasks.size(), 3u);
        EXPECT_EQ(r.tasks[0], LbfgsbTask::FG_START);
        EXPECT_NE(std::find(r.tasks.begin(), r.tasks.end(), LbfgsbTask::FG_LNSRCH), r.tasks.end());
        EXPECT_NE(std::find(r.tasks.begin(), r.tasks.end(), LbfgsbTask::NEW_X), r.tasks.end());
        // A restart after a failed search has to be handled inside the iteration; the driver would
        // take this task for a final one and stop.
        for (LbfgsbTask t : r.tasks) EXPECT_NE(t, LbfgsbTask::RESTART_FROM_LNSRCH);
    }
}

TEST(LbfgsbIterate, ProjectsTheStartAndKeepsFixedVariables) {
    // Minimiser (2, -1, 0.3) with x2 held at its equal bounds 0.3.
    BoxProblem p;
    p.n = 3;
    p.kinds = {LBFGSB_BOTH, LBFGSB_LOWER, LBFGSB_BOTH};
    p.l = {-1.0, -1.0, 0.3};
    p.u = {2.0, 0.0, 0.3};
    // The free minimiser (3, -4, 9) lies outside the box in each coordinate, and the start (5, -7,
    // 1) projects straight onto the solution.
    p.fg = [](const double *x, double *g) {
        g[0] = 2.0 * (x[0] - 3.0);
        g[1] = 2.0 * (x[1] + 4.0);
        g[2] = 2.0 * (x[2] - 9.0);
        return (x[0] - 3.0) * (x[0] - 3.0) + (x[1] + 4.0) * (x[1] + 4.0) +
               (x[2] - 9.0) * (x[2] - 9.0);
    };
    std::vector<double> firstPoint;
    bool fixedMoved = false;
    const RunResult r = runLbfgsb(p, {5.0, -7.0, 1.0}, RunSettings{},
                                  [&](LbfgsbTask task, const double *x, const LbfgsbState &) {
                                      if (task == LbfgsbTask::FG_START)
                                          firstPoint.assign(x, x + 3);
                                      // Compared exactly at each return: a variable with equal
                                      // bounds may not drift even by rounding.
                                      if (task != LbfgsbTask::ERROR && x[2] != 0.3)
                                          fixedMoved = true;
                                  });
    EXPECT_EQ(firstPoint, (std::vector<double>{2.0, -1.0, 0.3}));
    EXPECT_FALSE(fixedMoved);
    EXPECT_EQ(r.task, LbfgsbTask::CONV_PGTOL);
    EXPECT_EQ(r.x, (std::vector<double>{2.0, -1.0, 0.3}));
}

TEST(LbfgsbIterate, BadInputEndsBeforeAnyEvaluation) {
    struct Case {
        std::string name;
        int n, m;
        double factr;
        std::vector<int> kinds;
        std::vector<double> l, u;
    };
    // Each row breaks one rule. The NaN row matters because factr < 0 is false for NaN, so a plain
    // sign check would let it through. In the last row only the second variable is wrong, with l =
    // 2 above u = 1.
    const std::vector<Case> cases = {
        {"n = 0", 0, 5, 1e7, {}, {}, {}},
        {"m = 0", 2, 0, 1e7, {0, 0}, {0, 0}, {0, 0}},
        {"factr < 0", 2, 5, -1.0, {0, 0}, {0, 0}, {0, 0}},
        {"factr NaN", 2, 5, std::nan(""), {0, 0}, {0, 0}, {0, 0}},
        {"kind 4", 2, 5, 1e7, {0, 4}, {0, 0}, {0, 0}},
        {"kind -1", 2, 5, 1e7, {-1, 0}, {0, 0}, {0, 0}},
        {"l > u", 2, 5, 1e7, {2, 2}, {0, 2}, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxProblem p;
        p.n = c.n;
        p.kinds = c.kinds;
        p.l = c.l;
        p.u = c.u;
        // An evaluation fails the test at once, in addition to the count checked below.
        p.fg = [](const double *, double *) -> double {
            ADD_FAILURE() << "evaluated";
            return 0.0;
        };
        RunSettings set;
        set.m = c.m;
        set.factr = c.factr;
        const RunResult r = runLbfgsb(p, std::vector<double>(c.n, 0.5), set);
        EXPECT_EQ(r.task, LbfgsbTask::ERROR);
        EXPECT_EQ(r.evaluations, 0);
    }
}

TEST(LbfgsbIterate, StartAtAStationaryPointConvergesAtOnce) {
    // At (1, 1) both a and b are exactly 0, so the gradient is zero. One evaluation is still
    // needed to find that out.
    BoxProblem p = rosenbrock(false);
    const RunResult r = runLbfgsb(p, {1.0, 1.0}, RunSettings{});
    EXPECT_EQ(r.task, LbfgsbTask::CONV_PGTOL);
    EXPECT_EQ(r.evaluations, 1);
    EXPECT_EQ(r.iterations, 0);
}

TEST(LbfgsbIterate, LinearObjectiveStoresNoPairs) {
    // y = 0 along every step: every update is skipped.
    BoxProblem p;
    p.n = 3;
    p.kinds = {LBFGSB_BOTH, LBFGSB_LOWER, LBFGSB_UPPER};
    p.l = {-1.0, 0.0, 0.0};
    p.u = {1.0, 0.0, 4.0};
    // The gradient does not depend on x, so its change between two iterates is exactly zero and
    // there is no curvature to store.
    p.fg = [](const double *x, double *g) {
        g[0] = 1.0;
        g[1] = 2.0;
        g[2] = -3.0;
        return x[0] + 2.0 * x[1] - 3.0 * x[2];
    };
    int newX = 0;
    const RunResult r = runLbfgsb(p, {0.5, 3.0, 1.0}, RunSettings{},
                                  [&](LbfgsbTask task, const double *, const LbfgsbState &st) {
                                      if (task == LbfgsbTask::NEW_X) {
                                          ++newX;
                                          EXPECT_EQ(st.pairs, 0);
                                          EXPECT_EQ(st.updated, 0);
                                      }
                                  });
    // Without an accepted iterate the checks inside the observer would never have run.
    EXPECT_GT(newX, 0);
    EXPECT_EQ(r.task, LbfgsbTask::CONV_PGTOL);
    // Each variable ends at the bound opposite the sign of its gradient: 1 and 2 push down to -1
    // and 0, -3 pushes up to 4.
    EXPECT_EQ(r.x, (std::vector<double>{-1.0, 0.0, 4.0}));
}

TEST(LbfgsbIterate, FailedSearchDropsTheMemoryThenEndsAbnormally) {
    // A convex quadratic for two iterates, then every trial value is NaN:
    // each trial halves the step and counts as a backtrack, 20 backtracks
    // fail, the memory is dropped (theta back to 1), the search from the
    // same iterate fails as well and the run ends with that iterate restored.
    int accepted = 0;
    BoxProblem p;
    p.n = 2;
    p.kinds = {LBFGSB_FREE, LBFGSB_FREE};
    p.l = p.u = {0.0, 0.0};
    p.fg = [&](const double *x, double *g) {
        g[0] = 2.0 * (x[0] - 1.0);
        g[1] = 8.0 * (x[1] + 2.0);
        const double f = (x[0] - 1.0) * (x[0] - 1.0) + 4.0 * (x[1] + 2.0) * (x[1] + 2.0);
        // accepted is shared by reference with the observer, which runs before the evaluation, so
        // the first trial after the second NEW_X already returns NaN. The gradient stays finite,
        // so only the value signals the failure.
        return accepted >= 2 ? std::nan("") : f;
    };
    std::vector<double> kept, keptG;
    bool sawReset = false;
    int trialsAfterLock = 0;
    const RunResult r = runLbfgsb(p, {3.0, 3.0}, RunSettings{},
                                  [&](LbfgsbTask task, const double *x, const LbfgsbState &st) {
                                      // The increment sits behind the task test, so only accepted
                                      // iterates count, and the snapshot is taken once, at the
                                      // second.
                                      if (task == LbfgsbTask::NEW_X && ++accepted == 2) {
                                          EXPECT_GT(st.pairs, 0);
                                          // theta has to differ from 1 here, or the reset looked
                                          // for below could not be told from the state before it.
                                          EXPECT_NE(st.theta, 1.0);
                                          kept.assign(x, x + 2);
                                      }
                                      if (accepted >= 2 && task == LbfgsbTask::FG_LNSRCH) {
                                          ++trialsAfterLock;
                                          if (st.pairs == 0 && st.theta == 1.0) sawReset = true;
                                      }
                                  });
    EXPECT_EQ(r.task, LbfgsbTask::ABNORMAL_LNSRCH);
    EXPECT_TRUE(sawReset);
    EXPECT_EQ(trialsAfterLock, 40);  // 20 failed trials with pairs, 20 without
    EXPECT_EQ(r.x, kept);
    // The driver wrote NaN into f at each failed trial, so a finite value shows that f was
    // restored along with x.
    EXPECT_TRUE(std::isfinite(r.f));
}

TEST(LbfgsbIterate, NonFiniteTrialHalvesTheStep) {
    // f = x - log x (minimiser 1) from x = 3: the second quasi-Newton step
    // reaches x < 0 where f is not finite.
    BoxProblem p;
    p.n = 1;
    p.kinds = {LBFGSB_FREE};
    p.l = p.u = {0.0};
    p.fg = [](const double *x, double *g) {
        // At x = 3 the gradient is 2/3, and a first step of length 1 leads to x = 2 with gradient
        // 1/2. The gradient changed by 1/6 over that unit step, so the next full step is (1/2) /
        // (1/6) = 3 and lands at x = -1.
        g[0] = 1.0 - 1.0 / x[0];
        return x[0] - std::log(x[0]);
    };
    int nonFinite = 0;
    bool halved = true;
    double lastAlpha = 0.0, lastX = 0.0;
    int lastBacktracks = 0;
    bool pendingCheck = false;
    RunSettings set;
    set.factr = 10.0;
    set.pgtol = 1e-8;
    const RunResult r = runLbfgsb(
        p, {3.0}, set, [&](LbfgsbTask task, const double *x, const LbfgsbState &st) {
            if (task != LbfgsbTask::FG_LNSRCH) {
                pendingCheck = false;
                return;
            }
            // The step rule is checked one call late: a bad trial sets the flag, and the next
            // trial of the same search must have half its alpha and one more backtrack. Any other
            // task in between cancels the check.
            if (pendingCheck) {
                // Best step so far is 0 on the first trial of the search.
                if (st.alpha != 0.5 * lastAlpha || st.backtracks != lastBacktracks + 1)
                    halved = false;
                pendingCheck = false;
            }
            // Stored after the comparison, so that lastAlpha still belongs to the previous trial
            // when it is used above.
            lastAlpha = st.alpha;
            lastBacktracks = st.backtracks;
            lastX = x[0];
            // Limited to the first trial, because later ones may be measured from a best step
            // other than 0, where halving alpha would not be the rule.
            if (!(lastX > 0.0) && st.trials == 1) {
                ++nonFinite;
                pendingCheck = true;
            }
        });
    // halved starts out true, so the test only means something if at least one such trial took
    // place.
    EXPECT_GE(nonFinite, 1);
    EXPECT_TRUE(halved);
    EXPECT_EQ(r.task, LbfgsbTask::CONV_PGTOL);
    EXPECT_NEAR(r.x[0], 1.0, 1e-6);
}
