// The first trial steps of the line search and its refusal of an ascent
// direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auglag/lbfgsb_line_search.h"
#include "auglag/lbfgsb_types.h"
#include "lbfgsb_driver.h"

using namespace lbfgsb_test;

TEST(LbfgsbLineSearch, FirstTrialStepDependsOnTheBounds) {
    // scale * sum (e^2 / 2 + e^4 / 40), e = x - c, from 0: the first
    // direction is -g. The first search of a run that is not boxed starts
    // at min(1/|d|, 1) with bounds and min(1/|d|, 1e10) without; every
    // other search starts at 1.
    struct Case {
        std::string name;
        int kind;
        double scale, cap;  // cap 0: the first step is 1
    };
    const std::vector<Case> cases = {
        {"no bounds, short d", LBFGSB_FREE, 1e-4, 1e10},
        {"no bounds, long d", LBFGSB_FREE, 10.0, 1e10},
        {"no bounds, tiny d", LBFGSB_FREE, 1e-13, 1e10},
        {"lower bounds, short d", LBFGSB_LOWER, 1e-4, 1.0},
        {"lower bounds, long d", LBFGSB_LOWER, 10.0, 1.0},
        {"boxed, long d", LBFGSB_BOTH, 10.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxProblem p;
        p.n = 2;
        p.kinds = {c.kind, c.kind};
        p.l = {-1e3, -1e3};
        p.u = {1e3, 1e3};
        const double scale = c.scale;
        p.fg = [scale](const double *x, double *g) {
            double f = 0.0;
            for (int i = 0; i < 2; ++i) {
                const double e = x[i] - 3.0 - i;
                g[i] = scale * (e + e * e * e / 10.0);
                f += scale * (e * e / 2.0 + e * e * e * e / 40.0);
            }
            return f;
        };
        double g0[2];
        p.fg(std::vector<double>{0.0, 0.0}.data(), g0);
        const double dNorm = std::hypot(g0[0], g0[1]);
        std::vector<double> firstTrials;  // alpha at the first trial of each search
        RunSettings set;
        set.maxIter = 3;
        set.pgtol = 0.0;
        set.factr = 0.0;
        runLbfgsb(p, {0.0, 0.0}, set, [&](LbfgsbTask task, const double *, const LbfgsbState &st) {
            if (task == LbfgsbTask::FG_LNSRCH && st.trials == 1) firstTrials.push_back(st.alpha);
        });
        ASSERT_GE(firstTrials.size(), 2u);
        EXPECT_DOUBLE_EQ(firstTrials[0], c.cap == 0.0 ? 1.0 : std::min(1.0 / dNorm, c.cap));
        for (size_t k = 1; k < firstTrials.size(); ++k) EXPECT_EQ(firstTrials[k], 1.0);
    }
}

TEST(LbfgsbLineSearch, AscentDirectionIsRefusedWithoutATrial) {
    const int n = 3;
    const std::vector<double> l(n, -1.0), u(n, 1.0), g = {1.0, -2.0, 0.5};
    const std::vector<int> kinds(n, LBFGSB_BOTH);
    for (const double sign : {1.0, 0.0}) {
        SCOPED_TRACE(sign);
        std::vector<double> x = {0.1, 0.2, 0.3}, d(n), z(n), r(n), t(n);
        for (int i = 0; i < n; ++i) {
            d[i] = sign * g[i];
            z[i] = x[i] + d[i];
        }
        const std::vector<double> x0 = x;
        LbfgsbState st{};
        st.constrained = 1;
        st.boxed = 1;
        st.iter = 3;
        LbfgsbTask task = LbfgsbTask::NEW_X, ls = LbfgsbTask::START;
        lbfgsbLineSearch(nullptr, n, l.data(), u.data(), kinds.data(), x.data(), 2.0, g.data(),
                         d.data(), r.data(), t.data(), z.data(), &task, &ls, &st);
        EXPECT_EQ(st.info, LBFGSB_INFO_ASCENT);
        EXPECT_EQ(task, LbfgsbTask::NEW_X);
        EXPECT_EQ(st.trials, 0);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(t, x0);  // the start is kept for the restore
        EXPECT_EQ(r, g);
    }
}
