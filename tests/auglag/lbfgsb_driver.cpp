/*
 * Drives the bounded quasi-Newton iteration by reverse communication and supplies the dense
 * algebra used as reference by the kernel tests. runLbfgsb owns the work arrays and answers each
 * returned task until a final one or the iteration cap. The matrix helpers build on each other:
 * pairMatrix unrolls the circular columns, and denseHessian combines the pairs with the inverse
 * from denseMiddle. PairMemory feeds the kernels' own update routines with pairs from a fixed
 * matrix, so their state can be compared with the dense result.
 */
#include "lbfgsb_driver.h"

#include <cmath>
#include <utility>

#include "auglag/lbfgsb_iterate.h"
#include "auglag/lbfgsb_matrices.h"
#include "linalg/random.h"

namespace lbfgsb_test {

RunResult runLbfgsb(const BoxProblem &prob, std::vector<double> x0, const RunSettings &set,
                    const Observer &observe) {
    const int n = prob.n, m = set.m;
    // Storage is sized for at least one variable and one pair, so n = 0 or m = 0 still reaches
    // lbfgsbIterate, which then reports the error itself.
    const int nAlloc = n > 0 ? n : 1, mAlloc = m > 0 ? m : 1;
    std::vector<double> work(size_t(lbfgsbWorkLength(nAlloc, mAlloc)), 0.0);
    std::vector<int> iwork(3 * size_t(nAlloc) + 1, 0);
    const LbfgsbWork w = lbfgsbSplitWork(work.data(), nAlloc, mAlloc);
    const LbfgsbIndexWork iw = lbfgsbSplitIndexWork(iwork.data(), nAlloc);
    RunResult res;
    res.x = std::move(x0);
    res.x.resize(nAlloc, 0.0);
    std::vector<double> g(nAlloc, 0.0);
    // task, ls, st, f, g and the work arrays carry the run between calls, so they must outlive the
    // loop body.
    LbfgsbState st{};
    LbfgsbTask task = LbfgsbTask::START, ls = LbfgsbTask::START;
    for (;;) {
        lbfgsbIterate(nullptr, n, m, res.x.data(), prob.l.data(), prob.u.data(),
                      prob.kinds.data(), &res.f, g.data(), set.factr, set.pgtol, w, iw, &task,
                      &ls, &st);
        res.tasks.push_back(task);
        // The observer runs before the evaluation: on an FG task it sees the new trial point while
        // f and g are not yet computed there.
        if (observe) observe(task, res.x.data(), st);
        if (task == LbfgsbTask::FG_START || task == LbfgsbTask::FG_LNSRCH) {
            res.f = prob.fg(res.x.data(), g.data());
            ++res.evaluations;
        } else if (task == LbfgsbTask::NEW_X) {
            // Stopping at the cap leaves NEW_X as the final task, which tells it apart from
            // convergence.
            if (++res.iterations >= set.maxIter) break;
        } else {
            break;
        }
    }
    res.task = task;
    res.x.resize(n > 0 ? n : 0);
    return res;
}

Dense multiply(const Dense &a, const Dense &b) {
    Dense c(a.rows, b.cols);
    for (int j = 0; j < b.cols; ++j)
        for (int k = 0; k < a.cols; ++k)
            for (int i = 0; i < a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
    return c;
}

Dense transpose(const Dense &a) {
    Dense t(a.cols, a.rows);
    for (int j = 0; j < a.cols; ++j)
        for (int i = 0; i < a.rows; ++i) t(j, i) = a(i, j);
    return t;
}

Dense inverse(Dense a) {
    const int n = a.rows;
    Dense inv(n, n);
    for (int i = 0; i < n; ++i) inv(i, i) = 1.0;
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int i = col + 1; i < n; ++i)
            if (std::fabs(a(i, col)) > std::fabs(a(piv, col))) piv = i;
        for (int j = 0; j < n; ++j) {
            std::swap(a(col, j), a(piv, j));
            std::swap(inv(col, j), inv(piv, j));
        }
        const double d = a(col, col);
        for (int j = 0; j < n; ++j) {
            a(col, j) /= d;
            inv(col, j) /= d;
        }
        for (int i = 0; i < n; ++i) {
            if (i == col) continue;
            // Saved first, because the loop below clears a(i, col) when j reaches col and the
            // later columns still need it.
            const double f = a(i, col);
            for (int j = 0; j < n; ++j) {
                a(i, j) -= f * a(col, j);
                inv(i, j) -= f * inv(col, j);
            }
        }
    }
    return inv;
}

// With m = 4, head = 3 and c = 3 the columns are taken in the order 3, 0, 1.
Dense pairMatrix(const double *cols, int n, int m, int c, int head) {
    Dense p(n, c);
    for (int j = 0, ptr = head; j < c; ++j, ptr = (ptr + 1) % m)
        for (int i = 0; i < n; ++i) p(i, j) = cols[i + size_t(ptr) * n];
    return p;
}

Dense denseMiddle(const Dense &S, const Dense &Y, double theta) {
    const int c = S.cols;
    const Dense sy = multiply(transpose(S), Y), ss = multiply(transpose(S), S);
    Dense mid(2 * c, 2 * c);
    for (int i = 0; i < c; ++i) {
        mid(i, i) = -sy(i, i);
        for (int j = 0; j < c; ++j) {
            // Strictly below the diagonal, row i is the newer pair: L holds s_i'y_j for i > j.
            if (i > j) {
                mid(c + i, j) = sy(i, j);  // L
                mid(j, c + i) = sy(i, j);  // L'
            }
            mid(c + i, c + j) = theta * ss(i, j);
        }
    }
    return inverse(mid);
}

Dense denseHessian(const Dense &S, const Dense &Y, double theta) {
    const int n = S.rows, c = S.cols;
    Dense W(n, 2 * c);
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < n; ++i) {
            W(i, j) = Y(i, j);
            W(i, c + j) = theta * S(i, j);
        }
    const Dense wmw = multiply(multiply(W, denseMiddle(S, Y, theta)), transpose(W));
    Dense B(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) B(i, j) = (i == j ? theta : 0.0) - wmw(i, j);
    return B;
}

Dense randomSpd(int n, double lo, double hi, int32_t *seed) {
    Dense q(n, n);
    for (int i = 0; i < n; ++i) q(i, i) = 1.0;
    // Each h = I - 2vv'/v'v is orthogonal, so q is too and q d q' keeps the eigenvalues of d.
    // These are evenly spaced: n = 3, lo = 1, hi = 5 gives 1, 3, 5.
    for (int r = 0; r < 3; ++r) {
        std::vector<double> v(n);
        double nn = 0.0;
        for (double &e : v) {
            e = randomUniform(seed) - 0.5;
            nn += e * e;
        }
        Dense h(n, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) h(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j] / nn;
        q = multiply(q, h);
    }
    Dense d(n, n);
    for (int i = 0; i < n; ++i) d(i, i) = lo + (hi - lo) * (n > 1 ? double(i) / (n - 1) : 0.0);
    return multiply(multiply(q, d), transpose(q));
}

PairMemory::PairMemory(int n_, int m_, int32_t seed_)
    : n(n_), m(m_), S(size_t(n_) * m_), Y(size_t(n_) * m_), sy(size_t(m_) * m_),
      ss(size_t(m_) * m_), T(size_t(m_) * m_), A(1, 1), seed(seed_) {
    // Drawn in the body, not the initialiser list: A is declared before seed, so seed would not be
    // set yet.
    A = randomSpd(n, 0.5, 20.0, &seed);
}

void PairMemory::add() {
    std::vector<double> s(n), y(n, 0.0);
    for (double &e : s) e = randomUniform(&seed) - 0.5;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) y[i] += A(i, j) * s[j];
    double rr = 0.0, dr = 0.0, dtd = 0.0;
    for (int i = 0; i < n; ++i) {
        rr += y[i] * y[i];
        dr += s[i] * y[i];
        dtd += s[i] * s[i];
    }
    // Counted before the call, so the first pair is passed as update 1. lbfgsbFormT comes after
    // lbfgsbUpdatePairs because it reads the refreshed sy, ss, c and theta.
    ++updates;
    lbfgsbUpdatePairs(nullptr, n, m, S.data(), Y.data(), sy.data(), ss.data(), s.data(), y.data(),
                      &tail, updates, &c, &head, &theta, rr, dr, 1.0, dtd);
    lbfgsbFormT(nullptr, m, T.data(), sy.data(), ss.data(), c, theta);
    kept.push_back(s);
    keptY.push_back(y);
    if (int(kept.size()) > m) {
        kept.erase(kept.begin());
        keptY.erase(keptY.begin());
    }
}

}  // namespace lbfgsb_test
