// Small models for tests, built through the exported calls.
#pragma once

#include <vector>

#include "context/context.h"

namespace zvtest {

// Stands in for a solve: finalises the model store and marks the model solved.
void finalizeAsSolve(ZV_context *zc);

// A model with its known optimum.
struct KnownModel {
  std::vector<double> x;       // optimal point
  double f;                    // optimal objective value
  std::vector<double> lambda;  // constraint multipliers at x (sign: grad f + sum lambda_i grad c_i = 0)
};

// min -x0 - x1  s.t.  x0 + 2 x1 <= 4,  3 x0 + x1 <= 6,  x >= 0.
// Optimum x = (1.6, 1.2), f = -2.8, lambda = (0.4, 0.2).
KnownModel buildSmallLp(ZV_context *zc);

// min x0^2 + x1^2 - 2 x0 - 4 x1  s.t.  x0 + x1 <= 2.
// Optimum x = (0.5, 1.5), f = -4.5, lambda = (1).
KnownModel buildSmallQp(ZV_context *zc);

// HS035: min 9 - 8 x0 - 6 x1 - 4 x2 + 2 x0^2 + 2 x1^2 + x2^2 + 2 x0 x1 + 2 x0 x2
// s.t. x0 + x1 + 2 x2 <= 3, x >= 0 (a convex QP).
// Optimum x = (4/3, 7/9, 4/9), f = 1/9, lambda = (2/9).
KnownModel buildHs035(ZV_context *zc);

// min x0 + x1  s.t.  x0^2 + x1^2 <= 1 (a convex QCQP).
// Optimum x = (-1/sqrt 2, -1/sqrt 2), f = -sqrt 2, lambda = (1/sqrt 2).
KnownModel buildCircleQcqp(ZV_context *zc);

// min x0 x1  s.t.  x0 + x1 <= 1,  -1 <= x <= 1 (a non-convex QP).
// Optimum x = (1, -1) (also (-1, 1)), f = -1, lambda = (0).
KnownModel buildBilinearQp(ZV_context *zc);

// min ((x0 - 1)^2 + (x1 - 2)^2) / 2 as two linear residuals.
// Optimum x = (1, 2), f = 0.
KnownModel buildSmallLeastSquares(ZV_context *zc);


// Two variables and one constraint ||x|| <= 1 as an L2-norm term (no objective).
void buildUnitNormConstraint(ZV_context *zc);

// min t s.t. ||(x0 - 3, x1 - 4)|| - t <= 0 (an L2-norm term and a linear
// term) and x0 + x1 <= 1: the point of the half-plane nearest to (3, 4).
// Optimum x = (0, 1, 3 sqrt 2), f = 3 sqrt 2.
KnownModel buildNormConeSocp(ZV_context *zc);

// HS071 with exact first and second derivatives through one evaluation
// callback: min x0 x3 (x0 + x1 + x2) + x2 s.t. x0 x1 x2 x3 >= 25,
// sum x_i^2 = 40, 1 <= x <= 5, from (1, 5, 5, 1).
// Optimum x = (1, 4.7430, 3.8211, 1.3794), f = 17.0140173.
KnownModel buildHs071(ZV_context *zc);

// HS006: min (1 - x0)^2 s.t. 10 (x1 - x0^2) = 0, from (-1.2, 1), as
// quadratic structures. Optimum x = (1, 1), f = 0.
KnownModel buildHs006(ZV_context *zc);

// Rosenbrock: min 100 (x1 - x0^2)^2 + (1 - x0)^2 through an evaluation
// callback with exact gradient and Hessian, from `start`.
// Optimum x = (1, 1), f = 0.
KnownModel buildRosenbrock(ZV_context *zc, double x0 = -1.2, double x1 = 1.0);

// Adds variables with bounds lo, up and (when x0 is not empty) a start point.
void variables(ZV_context *zc, const std::vector<double> &lo, const std::vector<double> &up,
               const std::vector<double> &x0);
// Adds the linear terms coefs of vars to constraint con.
void linearRow(ZV_context *zc, int con, const std::vector<int> &vars, const std::vector<double> &coefs);

// min x0 + 2 x1 + 3 x2  s.t.  x0 + x1 + x2 >= 4,  x0, x1 in [0, 10], x2 = 1,
// from (1, 1, 1). Optimum x = (3, 0, 1), f = 6, lambda = (-1).
KnownModel buildProbeLp(ZV_context *zc);

// A model with integer variables: its optimum and the optimum of its
// continuous relaxation (relaxedX empty when that point is not unique).
struct KnownMipModel {
  KnownModel optimum;
  double relaxedF;
  std::vector<double> relaxedX;
};

// F4: max x0 + x1  s.t.  2 x0 + 2 x1 <= 3,  x0, x1 integer in [0, 5].
// Optimum value 1 (at (1, 0) or (0, 1); x holds (1, 0)); relaxation 1.5 on
// the whole face x0 + x1 = 1.5.
KnownMipModel buildF4(ZV_context *zc);

// F4c: max 1.1 x0 + x1  s.t.  2 x0 + 2 x1 + c <= 3 with the constant c = -1
// (ZV_add_con_constant), 2 x0 - 2 x1 <= 1,  x0, x1 integer in [0, 5].
// Optimum x = (1, 1), f = 2.1; relaxation vertex (1.25, 0.75), f = 2.125.
KnownMipModel buildF4c(ZV_context *zc);

// Knapsack 23: max 10 x0 + 13 x1 + 7 x2 + 8 x3  s.t.  4 x0 + 6 x1 + 3 x2 + 5 x3 <= 10,
// x binary. Optimum x = (1, 1, 0, 0), f = 23; relaxation (1, 0.5, 1, 0), f = 23.5.
KnownMipModel buildBinaryKnapsack23(ZV_context *zc);

// Knapsack 21: max 8 x0 + 11 x1 + 6 x2 + 4 x3  s.t.  5 x0 + 7 x1 + 4 x2 + 3 x3 <= 14,
// x binary. Optimum x = (0, 1, 1, 1), f = 21; relaxation (1, 1, 0.5, 0), f = 22.
KnownMipModel buildBinaryKnapsack21(ZV_context *zc);

// MIQP: min (x0 - 2.6)^2 + (x1 - 1.4)^2  s.t.  x0 + x1 <= 3.5,  x integer in
// [0, 5]. Optimum x = (2, 1), f = 0.52; relaxation (2.35, 1.15), f = 0.125.
KnownMipModel buildMiqp052(ZV_context *zc);

// P11: min (x0 - 2.4)^2 + (x1 - 1.7)^2  s.t.  x0 + x1 <= 3.5,  x integer in
// [0, 5]. Optimum x = (2, 1), f = 0.65; relaxation (2.1, 1.4), f = 0.18.
// With x1 continuous: optimum (2, 1.5), f = 0.2.
KnownMipModel buildP11(ZV_context *zc, bool continuous_x1 = false);

// M1 (rhs 1.5): min (x0 - 0.1)^2 + (x1 - 0.9)^2  s.t.  2 x0 + x1 >= rhs,  x
// binary. Optimum x = (1, 1), f = 0.82; relaxation (0.26, 0.98), f = 0.032.
// M2 (rhs 2.5): the same optimum; relaxation (0.75, 1), f = 0.4325.
KnownMipModel buildBinaryNearestAboveLine(ZV_context *zc, double rhs);

// max 3 x0 + 2 x1  s.t.  x0 + x1 <= 4.5,  3 x0 + x1 <= 8.5,  x integer in [0, 5].
// Optimum x = (2, 2), f = 10; relaxation (2, 2.5), f = 11.
KnownMipModel buildMax3x2y(ZV_context *zc);

// Convex MINLP, variables (x1, x2, x3, y1, y2, y3):
// min 5 y1 + 6 y2 + 8 y3 + 10 x1 - 7 x3 - 18 ln(x2 + 1) - 19.2 ln(x1 - x2 + 1) + 10
// s.t. 0.8 ln(x2 + 1) + 0.96 ln(x1 - x2 + 1) - 0.8 x3 >= 0,
//      ln(x2 + 1) + 1.2 ln(x1 - x2 + 1) - x3 - 2 y3 >= -2,
//      x2 <= x1,  x2 <= 2 y1,  x1 - x2 <= 2 y2,  y1 + y2 <= 1,
//      x1, x2 in [0, 2], x3 in [0, 1], y binary.
// The logarithms through one evaluation callback with exact first and
// second derivatives; it cannot evaluate (returns -502) where x1 - x2 + 1 <= 0 or
// where the routine fails (a test's switch; none by default). Without
// withObjective the model has its variables and constraints only.
// Optimum y = (0, 1, 0), x = (1.300976, 0, 1), f = 6.009759.
KnownMipModel buildConvexMinlp6009759(ZV_context *zc, bool withObjective = true,
                                      bool (*fails)(const double *x) = nullptr);

// Callback MIQP: min x^2 - 4.8 x + y^2 - 2.6 y + 7.45 (objective of one
// evaluation callback, marked convex)  s.t.  x + y <= 3,  x, y integer in
// [0, 5]. Optimum (2, 1), f = 0.25; relaxation (2.05, 0.95), f = 0.245.
// With failing the callback returns -502 at every point.
KnownMipModel buildCallbackMiqp(ZV_context *zc, bool failing = false);

// Callback MIQP with an integral relaxation: min (x - 2)^2 + (y - 1)^2
// (objective of one evaluation callback, marked convex)  s.t.  x + y <= 4,
// x, y integer in [0, 5]. Optimum and relaxation (2, 1), f = 0.
KnownMipModel buildCallbackCentredMiqp(ZV_context *zc);

// Callback knapsack: max 5 a + 4 b + 3 c (objective of one evaluation
// callback, marked concave)  s.t.  2 a + 3 b + c <= 5,  a, b, c binary.
// Optimum (1, 1, 0), f = 9; relaxation (1, 2/3, 1), f = 10.667.
KnownMipModel buildCallbackKnapsack(ZV_context *zc);

// P7: min sum x_i  s.t.  x_i + x_(i+1 mod 5) >= 1 (row i),  x binary (five
// variables, ten linear terms). Optimum 3 (x holds (1, 0, 1, 0, 1));
// relaxation 2.5 at x = 0.5.
KnownMipModel buildCycleCover5(ZV_context *zc);

// Parity: max x0 + x1  s.t.  2 x0 + 2 x1 = 3,  x integer in [0, 5]: no
// integer point (the relaxation 1.5 on the whole face).
void buildInfeasibleParity(ZV_context *zc);

// Unbounded: min -x0 - x1  s.t.  x0 - x1 <= 0.5,  x integer >= 0, no upper bounds.
void buildUnboundedIntegers(ZV_context *zc);

// Non-convex MINLP, variables (x1, x2, y1, y2, y3):
// min 2 x1 + 3 x2 + 1.5 y1 + 2 y2 - 0.5 y3
// s.t. x2^1.5 + 1.5 y2 = 3 (one evaluation callback),  x1^2 + y1 = 1.25,
//      x1 + y1 <= 1.6,  1.333 x2 + y2 <= 3,  y3 <= y1 + y2,
//      x in [0, 10], y binary. Best known 7.667180 at y = (0, 1, 1); the
// branch and bound is only a heuristic on it.
KnownMipModel buildNonconvexMinlp(ZV_context *zc);

// MKP(n, m): max P . x  s.t.  W x <= C,  x binary, with W, P and C from the
// generator s <- (1103515245 s + 12345) mod 2^31 (s = 12345 first), each
// draw s >> 8: W[k][j] = 1 + draw mod 50 row by row, then P[j] = 1 + draw mod
// 60, C[k] = floor(sum_j W[k][j] / 2). Returns P.
std::vector<double> buildMultiKnapsack(ZV_context *zc, int n, int m);

}  // namespace zvtest
