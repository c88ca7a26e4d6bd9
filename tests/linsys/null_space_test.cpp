// The null-space solve of the KKT system on dense QR and Cholesky factors,
// against a dense solve of [K_H J^T; J 0], for full, deficient and full
// column rank Jacobians and without constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "interior/state/barrier_state.h"
#include "linalg/blas.h"
#include "linalg/dense_cholesky.h"
#include "linalg/qr_least_squares.h"
#include "linsys/kkt_null_space.h"
#include "linsys/linsys_solve.h"
#include "linsys_fixtures.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

// Cutoff passed to qrFactorJacobian when it determines the rank. The assertions on f.r rely on it
// counting a copied constraint row as dependent while keeping independent rows.
constexpr double kRankTol = 1e-10;

// Dense factors of one iterate: K_H and J^T (column-major), the QR factors
// in the barrier state and the Cholesky factor U of Z^T K_H Z (K_H when
// there are no rows).
struct Factors {
  // Primal size n (variables plus slacks), number of constraint rows m, and rank r of J as found
  // by the QR. The null space has n - r columns.
  int n = 0, m = 0, r = 0;
  // kh is the full symmetric n by n matrix. Row c of J occupies the n consecutive entries of jt
  // starting at c * n.
  Vec kh, jt, u;
};

// duplicateRow: row 1 of J becomes a copy of row 0.
Factors factorIterate(ZV_context *z, bool duplicateRow = false) {
  BarrierState *bs = z->barrierState;
  Factors f;
  f.n = bs->numPrimal;
  f.m = bs->numDual;
  const int n = f.n, m = f.m;
  f.kh.assign(static_cast<size_t>(n) * n, 0.0);
  // The Hessian is given as triplets with each off-diagonal pair stored once, so such an entry is
  // mirrored into both triangles of kh. Adding instead of assigning lets repeated positions
  // accumulate.
  for (int64_t k = 0; k < z->pre_nnzH; ++k) {
    const int i = z->pre_hessIndexVars1[k], j = z->pre_hessIndexVars2[k];
    z->pre_hess[k] = i == j ? 4.0 : 1.0;  // positive definite
    f.kh[i * n + j] += z->pre_hess[k];
    if (i != j) f.kh[j * n + i] += z->pre_hess[k];
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    // Slack i takes position numVars + i, after the variables. Its diagonal value depends on i
    // (0.5, 0.75, 1.0 and so on), so exchanging two slacks would change the system.
    const int pos = i < bs->numIneqRows ? bs->numVars + i : bs->numVars + bs->numIneqRows + (i - bs->numIneqRows);
    bs->slackDiag[i] = 0.5 + 0.25 * i;
    f.kh[pos * n + pos] = bs->slackDiag[i];
  }
  if (m > 0) {
    f.jt.assign(static_cast<size_t>(n) * m, 0.0);
    for (int64_t k = 0; k < bs->jacNnz; ++k) f.jt[bs->jacRow[k] * n + bs->jacCol[k]] += bs->jacValues[k];
    // Overwrites the whole of row 1, slack columns included, so the two rows agree exactly. This
    // needs m >= 2 and has to come before the copy into qrJacobian, or the factors and f.jt would
    // describe different Jacobians.
    if (duplicateRow) std::copy(f.jt.begin(), f.jt.begin() + n, f.jt.begin() + n);
    // The factorisation gets its own copy, because kktProduct and the dense system still need the
    // unfactored J^T in f.jt.
    std::copy(f.jt.begin(), f.jt.end(), bs->qrJacobian);
    const int d = std::max(n, m);
    EXPECT_EQ(qrFactorJacobian(z, n, m, bs->qrJacobian, bs->qrSquare, n, kRankTol, bs->qrInts[0], bs->qrInts[1],
                               bs->qrReals[0], &bs->qrRank, bs->qrWork, 66 * d + 64),
              0);
    f.r = bs->qrRank;
  }
  // Without rows nothing restricts the step: Z is the identity and the reduced matrix is K_H
  // itself. With rows, n = 5 and r = 3 would leave a 2 by 2 matrix.
  const int nZ = m > 0 ? n - f.r : n;
  // At least one element is allocated, so u.data() stays a usable pointer when r = n and the null
  // space is empty.
  f.u.assign(static_cast<size_t>(std::max(nZ, 1)) * std::max(nZ, 1), 0.0);
  // The first r columns of the square factor span the range of J^T, and the remaining n - r
  // columns form Z. The pointer is read only when m > 0.
  const double *zb = bs->qrSquare + static_cast<size_t>(f.r) * n;
  // Forms Z^T K_H Z entry by entry from its definition, independently of the library's own matrix
  // products.
  for (int a = 0; a < nZ; ++a) {
    for (int b = 0; b < nZ; ++b) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          const double za = m > 0 ? zb[a * n + i] : (i == a ? 1.0 : 0.0);
          const double zbj = m > 0 ? zb[b * n + j] : (j == b ? 1.0 : 0.0);
          s += za * f.kh[i * n + j] * zbj;
        }
      }
      f.u[b * nZ + a] = s;
    }
  }
  int info = 0;
  // Factors in place and leaves U in the upper triangle. An empty null space skips the call, and
  // info then keeps its initial 0. A nonzero info would mean that the reduced matrix is not
  // positive definite.
  if (nZ > 0) lapackDpotrf(z, BLAS_UPPER, &nZ, f.u.data(), &nZ, &info);
  EXPECT_EQ(info, 0);
  return f;
}

// (K_H dx + J^T y, J dx) for y = -dual.
Vec kktProduct(const Factors &f, const Vec &dx, const Vec &dual) {
  Vec out(static_cast<size_t>(f.n + f.m), 0.0);
  for (int i = 0; i < f.n; ++i) {
    for (int j = 0; j < f.n; ++j) out[i] += f.kh[i * f.n + j] * dx[j];
    // The solver returns dual = -y, so J^T y becomes a subtraction here. The second block below
    // depends on dx alone.
    for (int c = 0; c < f.m; ++c) out[i] -= f.jt[c * f.n + i] * dual[c];
  }
  for (int c = 0; c < f.m; ++c) {
    for (int i = 0; i < f.n; ++i) out[f.n + c] += f.jt[c * f.n + i] * dx[i];
  }
  return out;
}

// Fixed, reproducible values of both signs: entry 0 is about 0.84 and entry 3 about -0.33.
Vec rightHandSide(int size) {
  Vec b(size);
  for (int i = 0; i < size; ++i) b[i] = std::sin(0.7 + i) + 0.2;
  return b;
}

// Builds a problem in a fresh context and runs body from inside a solve, once the barrier state
// has been laid out and then seeded. Pointers into that state are used only within body. A failed
// ASSERT in build or body returns from that callable alone, not from the calling test.
void inQrSlot(const std::function<void(ZV_context *)> &build, const std::function<void(ZV_context *)> &body) {
  ContextFixture zc;
  build(zc.get());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(),
                                       {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}},
                                       [&](ZV_context *z) {
                                         zvtest::layOutBarrier(z);
                                         zvtest::seedBarrierValues(z);
                                         body(z);
                                       }),
            0);
}

// min x0^2 + x0 x1 + x1^2 + x2^2 with the rows of `rows` (equalities first,
// then at most one inequality x0 - x2 <= 3) and x1 >= 0 when `bound`.
std::function<void(ZV_context *)> quadratic(int nvars, const std::vector<std::vector<double>> &eqRows, bool ineq,
                                            bool bound) {
  // Captures by value, because the returned function runs after the temporary row lists passed to
  // quadratic are gone.
  return [=](ZV_context *zc) {
    ASSERT_EQ(ZV_add_vars(zc, nvars, nullptr), 0);
    std::vector<int> r, c;
    Vec v;
    for (int j = 0; j < nvars; ++j) {
      r.push_back(j);
      c.push_back(j);
      v.push_back(1.0);
    }
    // The single cross term x0 x1, which requires nvars >= 2.
    r.push_back(0);
    c.push_back(1);
    v.push_back(1.0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, static_cast<int>(v.size()), r.data(), c.data(), v.data()), 0);
    const int rows = static_cast<int>(eqRows.size()) + (ineq ? 1 : 0);
    if (rows > 0) {
      ASSERT_EQ(ZV_add_cons(zc, rows, nullptr), 0);
    }
    std::vector<int> cons, vars;
    Vec coefs;
    for (size_t i = 0; i < eqRows.size(); ++i) {
      ASSERT_EQ(ZV_set_con_eqbnd(zc, static_cast<int>(i), 1.0), 0);
      for (int j = 0; j < nvars; ++j) {
        if (eqRows[i][j] == 0.0) continue;
        cons.push_back(static_cast<int>(i));
        vars.push_back(j);
        coefs.push_back(eqRows[i][j]);
      }
    }
    if (ineq) {
      const int row = static_cast<int>(eqRows.size());
      ASSERT_EQ(ZV_set_con_upbnd(zc, row, 3.0), 0);
      // The inequality row follows the equalities, so its index equals their number. It couples
      // the first and the last variable.
      cons.insert(cons.end(), {row, row});
      vars.insert(vars.end(), {0, nvars - 1});
      coefs.insert(coefs.end(), {1.0, -1.0});
    }
    if (!cons.empty()) {
      ASSERT_EQ(ZV_add_con_linear_struct(zc, static_cast<int>(cons.size()), cons.data(), vars.data(), coefs.data()), 0);
    }
    if (bound) {
      ASSERT_EQ(ZV_set_var_lobnd(zc, 1, 0.0), 0);
    }
  };
}

TEST(NullSpace, EqualsTheDenseSolve) {
  inQrSlot(quadratic(3, {{1.0, 1.0, 1.0}}, true, true), [](ZV_context *z) {
    const Factors f = factorIterate(z);
    // Full row rank makes the multipliers unique, so they can be compared one by one. The next
    // check ensures a nonempty null space, so the factor U takes part in the solve.
    ASSERT_EQ(f.r, f.m);
    ASSERT_GT(f.n - f.r, 0);
    const int size = f.n + f.m;
    Vec kkt(static_cast<size_t>(size) * size, 0.0);
    for (int i = 0; i < f.n; ++i) {
      for (int j = 0; j < f.n; ++j) kkt[i * size + j] = f.kh[i * f.n + j];
      for (int c = 0; c < f.m; ++c) {
        kkt[i * size + f.n + c] = kkt[(f.n + c) * size + i] = f.jt[c * f.n + i];
      }
    }
    const Vec b = rightHandSide(size);
    const Vec want = linsys_test::denseSolve(kkt, b);
    // Through the KKT solve: the factors where the barrier state holds them.
    BarrierState *bs = z->barrierState;
    // barrierKKTsolve takes U from this slot, so it has to be filled before the call.
    std::copy(f.u.begin(), f.u.end(), bs->qrDirect[0]);
    Vec rhs = b, v1(size), v2(size), v3(size), primal(f.n), dual(f.m);
    barrierKKTsolve(z, primal.data(), dual.data(), rhs.data(), v1.data(), v2.data(), v3.data(), 0, 0);
    for (int i = 0; i < f.n; ++i) EXPECT_NEAR(primal[i], want[i], 1e-12) << i;
    // The dense solve yields y, while dual carries the opposite sign. The rhs vector is
    // overwritten with the solution and keeps y unnegated, hence no minus in the last loop.
    for (int c = 0; c < f.m; ++c) EXPECT_NEAR(dual[c], -want[f.n + c], 1e-12) << c;
    for (int i = 0; i < size; ++i) EXPECT_NEAR(rhs[i], want[i], 1e-12) << i;
  });
}

// Duplicate equality rows (rank r < m), no rows (the Cholesky solve of K_H)
// and J square and regular (r = n: the range step alone, U never read).
TEST(NullSpace, RankCases) {
  struct Case {
    const char *what;
    std::function<void(ZV_context *)> build;
    bool deficient;
    int rows;
    bool square;
  };
  // The first case has 4 rows: two equalities, the inequality and the bound on x1. One of them is
  // dependent, which gives r = 3.
  for (const Case &c : {Case{"r < m", quadratic(3, {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}}, true, true), true, 4, false},
                        Case{"m = 0", quadratic(2, {}, false, false), false, 0, false},
                        Case{"r = n", quadratic(2, {{1.0, 1.0}, {1.0, -1.0}}, false, false), false, 2, true}}) {
    SCOPED_TRACE(c.what);
    inQrSlot(c.build, [&](ZV_context *z) {
      const Factors f = factorIterate(z, c.deficient);
      const BarrierState *bs = z->barrierState;
      Vec b = rightHandSide(f.n + f.m);
      if (c.deficient) {
        ASSERT_EQ(f.r, f.m - 1);
        // Rows 0 and 1 of J are identical, so J dx has equal entries there. With different
        // right-hand sides no dx could satisfy both.
        b[f.n + 1] = b[f.n];  // consistent duplicate rows
      }
      const bool square = f.m > 0 && f.r == f.n;
      ASSERT_EQ(f.m, c.rows);
      ASSERT_EQ(square, c.square);
      Vec work1(f.n), work2(std::max(f.n, f.m)), primal(f.n), dual(std::max(f.m, 1));
      barrierKKTnullSpace(z, f.n, f.m, f.r, work1.data(), work2.data(), bs->qrSquare,
                          bs->qrSquare + static_cast<size_t>(f.r) * f.n, bs->qrJacobian,
                          square ? nullptr : f.u.data(), b.data(), b.data() + f.n, primal.data(), dual.data());
      // Checks the residual instead of a reference solution, since dependent rows leave the
      // multipliers non-unique and the full KKT matrix singular.
      const Vec got = kktProduct(f, primal, dual);
      for (int i = 0; i < f.n + f.m; ++i) EXPECT_NEAR(got[i], b[i], 1e-12) << i;
      // Pivot entries from position r on name the dependent rows, counted from 1. Their
      // multipliers must be exactly zero; with r = 3 and m = 4 this checks one row.
      for (int i = f.r; i < f.m; ++i) EXPECT_EQ(dual[bs->qrInts[0][i] - 1], 0.0) << i;
    });
  }
}

}  // namespace
