// A small reverse-communication driver for the bounded quasi-Newton
// iteration, and the dense references the kernel tests compare against.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "auglag/lbfgsb_types.h"

namespace lbfgsb_test {

// f(x) and its gradient into g.
using Objective = std::function<double(const double *x, double *g)>;

struct BoxProblem {
    int n = 0;
    std::vector<double> l, u;
    std::vector<int> kinds;
    Objective fg;
};

// Called after every return of the iteration (task as returned).
using Observer = std::function<void(LbfgsbTask task, const double *x, const LbfgsbState &st)>;

struct RunResult {
    LbfgsbTask task = LbfgsbTask::START;
    std::vector<double> x;
    double f = 0.0;
    int evaluations = 0;
    int iterations = 0;
    std::vector<LbfgsbTask> tasks;  // every returned task, in order
};

struct RunSettings {
    int m = 5;
    double factr = 1e7;
    double pgtol = 1e-10;
    int maxIter = 1000;
};

// Runs from x0 until a final task or maxIter accepted iterates.
RunResult runLbfgsb(const BoxProblem &prob, std::vector<double> x0, const RunSettings &set,
                    const Observer &observe = nullptr);

// Column-major dense matrix helpers.
struct Dense {
    int rows = 0, cols = 0;
    std::vector<double> a;
    Dense(int r, int c) : rows(r), cols(c), a(size_t(r) * c, 0.0) {}
    double &operator()(int i, int j) { return a[i + size_t(j) * rows]; }
    double operator()(int i, int j) const { return a[i + size_t(j) * rows]; }
};
Dense multiply(const Dense &a, const Dense &b);
Dense transpose(const Dense &a);
Dense inverse(Dense a);  // Gauss-Jordan with partial pivoting

// Stored pairs in age order (oldest first) from the circular columns.
Dense pairMatrix(const double *cols, int n, int m, int c, int head);

// Dense B = theta I - W M W', W = [Y, theta S], M = [[-D, L'], [L, theta S'S]]^-1.
Dense denseHessian(const Dense &S, const Dense &Y, double theta);
// Dense M alone (2c x 2c).
Dense denseMiddle(const Dense &S, const Dense &Y, double theta);

// Random symmetric positive definite n x n matrix with eigenvalues in
// [lo, hi] (a product of random reflections around a diagonal).
Dense randomSpd(int n, double lo, double hi, int32_t *seed);

// Circular pair memory of n x m with S'Y, S'S and the factor of T, fed
// with pairs y = A s of a fixed positive definite A; kept lists the pairs
// oldest first.
struct PairMemory {
    int n, m;
    std::vector<double> S, Y, sy, ss, T;
    int tail = 0, updates = 0, c = 0, head = 0;
    double theta = 1.0;
    Dense A;
    int32_t seed;
    std::vector<std::vector<double>> kept, keptY;
    PairMemory(int n, int m, int32_t seed);
    void add();  // a random pair through lbfgsbUpdatePairs and lbfgsbFormT
    Dense pairsS() const { return pairMatrix(S.data(), n, m, c, head); }
    Dense pairsY() const { return pairMatrix(Y.data(), n, m, c, head); }
};

}  // namespace lbfgsb_test
