// Bound-constrained test problems of the quasi-Newton benchmark: extended
// Rosenbrock, a tridiagonal box QP with a constructed solution, and the
// elastic-plastic torsion problem on a k x k grid. bench/lbfgsb_peer.py
// builds the same problems.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace lbfgsb_bench {

struct Problem {
    std::string name;
    int n = 0;
    std::vector<double> l, u, x0;
    std::vector<int> kinds;
    double pgtol = 1e-5;
    int k = 0;  // grid side of the torsion problem
    double (*fg)(const Problem &p, const double *x, double *g) = nullptr;
    std::vector<double> b;  // linear term of the box QP
};

inline double rosenbrockFg(const Problem &p, const double *x, double *g) {
    double f = 0.0;
    for (int i = 0; i + 1 < p.n; i += 2) {
        const double a = x[i + 1] - x[i] * x[i], c = 1.0 - x[i];
        f += 100.0 * a * a + c * c;
        g[i] = -400.0 * x[i] * a - 2.0 * c;
        g[i + 1] = 200.0 * a;
    }
    return f;
}

// 0.5 x'Ax + b'x, A = tridiag(-1, 4, -1).
inline double boxQpFg(const Problem &p, const double *x, double *g) {
    double f = 0.0;
    for (int i = 0; i < p.n; ++i) {
        double ax = 4.0 * x[i];
        if (i > 0) ax -= x[i - 1];
        if (i + 1 < p.n) ax -= x[i + 1];
        g[i] = ax + p.b[i];
        f += x[i] * (0.5 * ax + p.b[i]);
    }
    return f;
}

constexpr double kTorsionC = 5.0;

// 0.5 sum over grid edges (v_a - v_b)^2 - c h^2 sum v, zero on the boundary.
inline double torsionFg(const Problem &p, const double *x, double *g) {
    const int k = p.k;
    const double h = 1.0 / (k + 1), lin = kTorsionC * h * h;
    double f = 0.0;
    for (int i = 0; i < p.n; ++i) g[i] = -lin;
    for (int r = 0; r < k; ++r) {
        for (int c = 0; c < k; ++c) {
            const int i = r * k + c;
            const double v = x[i];
            f -= lin * v;
            // Edges to the right and downwards, and to the boundary on the
            // left and top.
            const double right = c + 1 < k ? x[i + 1] : 0.0;
            const double down = r + 1 < k ? x[i + k] : 0.0;
            f += 0.5 * ((v - right) * (v - right) + (v - down) * (v - down));
            g[i] += 2.0 * v - right - down;
            if (c + 1 < k) g[i + 1] += right - v;
            if (r + 1 < k) g[i + k] += down - v;
            if (c == 0) {
                f += 0.5 * v * v;
                g[i] += v;
            }
            if (r == 0) {
                f += 0.5 * v * v;
                g[i] += v;
            }
        }
    }
    return f;
}

inline Problem makeProblem(const std::string &name, int n) {
    Problem p;
    p.name = name;
    if (name == "rosenbrock") {
        p.n = n;
        p.kinds.assign(n, 0);
        p.l.assign(n, 0.0);
        p.u.assign(n, 0.0);
        p.x0.resize(n);
        for (int i = 0; i < n; ++i) p.x0[i] = i % 2 == 0 ? -1.2 : 1.0;
        p.fg = rosenbrockFg;
    } else if (name == "boxqp") {
        // x*: a tenth of the pattern at 0 (gradient > 0), three at 1
        // (gradient < 0), the rest inside.
        p.n = n;
        p.kinds.assign(n, 2);
        p.l.assign(n, 0.0);
        p.u.assign(n, 1.0);
        p.x0.assign(n, 0.5);
        std::vector<double> xs(n), lam(n, 0.0);
        for (int i = 0; i < n; ++i) {
            const int r = i % 10;
            if (r < 3) {
                xs[i] = 0.0;
                lam[i] = 1.0 + (i % 7) / 7.0;
            } else if (r < 6) {
                xs[i] = 1.0;
                lam[i] = -1.0 - (i % 5) / 5.0;
            } else {
                xs[i] = 0.2 + 0.6 * ((i * 7919LL) % 1000) / 1000.0;
            }
        }
        p.b.resize(n);
        for (int i = 0; i < n; ++i) {
            double ax = 4.0 * xs[i];
            if (i > 0) ax -= xs[i - 1];
            if (i + 1 < n) ax -= xs[i + 1];
            p.b[i] = lam[i] - ax;
        }
        p.fg = boxQpFg;
    } else {
        // Torsion on the k x k grid, |v| <= distance to the boundary.
        int k = int(std::lround(std::sqrt(double(n))));
        p.k = k;
        p.n = k * k;
        const double h = 1.0 / (k + 1);
        p.kinds.assign(p.n, 2);
        p.l.resize(p.n);
        p.u.resize(p.n);
        p.x0.assign(p.n, 0.0);
        for (int r = 0; r < k; ++r)
            for (int c = 0; c < k; ++c) {
                const int d = std::min(std::min(r + 1, c + 1), std::min(k - r, k - c));
                p.u[r * k + c] = d * h;
                p.l[r * k + c] = -d * h;
            }
        p.pgtol = 1e-3 * kTorsionC * h * h;
        p.fg = torsionFg;
    }
    return p;
}

}  // namespace lbfgsb_bench
