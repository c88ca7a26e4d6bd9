// Iterative refinement with componentwise backward errors over two classes
// of equations, and condition estimates for the error bound.
#include "ldlt/ma57_refine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ldlt/ma57_solve.h"
#include "ldlt/one_based.h"

namespace {

constexpr double kEps = DBL_EPSILON;  // 2^-52
// The loop in weightedInverseNorm runs from 0 to this bound inclusive, so the estimator is called
// at most 41 times and at most 40 products are formed between calls.
constexpr int64_t kMaxEstimateRounds = 40;

double normInf(OneBased<const double> x, int64_t n) {
  double m = 0.0;
  for (int64_t i = 1; i <= n; ++i) m = std::max(m, std::fabs(x(i)));
  return m;
}

// Holds the problem and carves the caller's workspace into vectors of n: five in WORK, two in
// IWORK. The vectors are shared between steps, so order matters: rowNorms first, then residual
// before each backwardErrors, and the weighted backwardErrors and weightedInverseNorm only once
// refinement is over.
class Refiner {
 public:
  Refiner(int64_t n, int64_t ne, const double *a, const int32_t *irn, const int32_t *jcn,
          const double *fact, const int64_t *lfact, const int64_t *ifact, const int64_t *lifact,
          const double *rhs, double *x, double *resid, double *work, int64_t *iwork,
          const int64_t *icntl, ZV_context *zc)
      : n_(n), ne_(ne), a_(a), irn_(irn), jcn_(jcn), fact_(fact), lfact_(lfact), ifact_(ifact),
        lifact_(lifact), b_(rhs), x_(x), r_(resid), solveWork_(work), absAx_(work + n),
        rowMax_(work + 2 * n), d_(work + 3 * n), prev_(work + 4 * n), solveIwork_(iwork),
        signs_(iwork + n), icntl_(icntl), zc_(zc) {}

  // Largest magnitude of each row into rowMax_; returns ||A||_inf.
  double rowNorms() {
    // absAx_ serves as scratch for the row sums here; residual() overwrites it later.
    auto rowSum = oneBased(absAx_);
    for (int64_t i = 1; i <= n_; ++i) rowMax_(i) = rowSum(i) = 0.0;
    forEachEntry([&](int64_t i, int64_t j, double v) {
      const double m = std::fabs(v);
      rowMax_(i) = std::max(rowMax_(i), m);
      rowSum(i) += m;
      // Only one of (i,j) and (j,i) is stored, so an off-diagonal entry counts in both rows.
      // Entries (1,1)=2 and (2,1)=-3 give row maxima 3 and 3, row sums 5 and 3, and the result 5.
      if (i != j) {
        rowMax_(j) = std::max(rowMax_(j), m);
        rowSum(j) += m;
      }
    });
    return normInf(OneBased<const double>(absAx_), n_);
  }

  // r = b - A x and |A| |x| into absAx_.
  void residual() {
    auto x = oneBased(x_), r = oneBased(r_), ax = oneBased(absAx_);
    const auto b = oneBased(b_);
    for (int64_t i = 1; i <= n_; ++i) {
      ax(i) = 0.0;
      r(i) = b(i);
    }
    forEachEntry([&](int64_t i, int64_t j, double v) {
      double p = v * x(j);
      ax(i) += std::fabs(p);
      r(i) -= p;
      if (i != j) {
        p = v * x(i);
        ax(j) += std::fabs(p);
        r(j) -= p;
      }
    });
  }

  // Backward errors of x over the two classes of equations; with weights the
  // class weights of the condition numbers replace |A||x| and ||A_i||.
  void backwardErrors(double *omega1, double *omega2, bool weights = false) {
    auto ax = oneBased(absAx_), r = oneBased(r_);
    const auto b = oneBased(b_);
    const double xnorm = normInf(OneBased<const double>(x_), n_);
    const double level = 1000.0 * static_cast<double>(n_) * kEps;
    *omega1 = *omega2 = 0.0;
    for (int64_t i = 1; i <= n_; ++i) {
      const double d1 = std::fabs(b(i)) + ax(i);
      const double d2 = ax(i) + rowMax_(i) * xnorm;
      // An equation is in the first class when |b|+|A||x| stands clear of rounding level; for n =
      // 1000 the factor is about 2.2e-10. The strict comparison also makes d1 positive, so the
      // division below is defined. A row with both denominators zero adds nothing.
      const bool first = d1 > level * (rowMax_(i) * xnorm + std::fabs(b(i)));
      if (first)
        *omega1 = std::max(*omega1, std::fabs(r(i)) / d1);
      else if (d2 > 0.0)
        *omega2 = std::max(*omega2, std::fabs(r(i)) / d2);
      // Each row puts its weight in one vector and zero in the other. This destroys |A||x| and the
      // row maxima, so no further error computation may follow.
      if (weights) {
        ax(i) = first ? d1 : 0.0;
        rowMax_(i) = first ? 0.0 : d2;
      }
    }
  }

  // v := A^-1 v with the factors.
  void solve(double *v) {
    const int64_t job = 1, nrhs = 1;
    int64_t info[2] = {0, 0};
    MA57CD(&job, &n_, fact_, lfact_, ifact_, lifact_, &nrhs, v, &n_, solveWork_, &n_,
           solveIwork_, icntl_, info, zc_);
  }

  // x += A^-1 r, keeping the previous x.
  void correct() {
    auto x = oneBased(x_), d = oneBased(d_), prev = oneBased(prev_);
    const auto r = oneBased(r_);
    // The solve works in place, so it runs on a copy and r_ stays intact.
    for (int64_t i = 1; i <= n_; ++i) d(i) = r(i);
    solve(d_);
    for (int64_t i = 1; i <= n_; ++i) {
      prev(i) = x(i);
      x(i) += d(i);
    }
  }

  // Brings back x alone; r_ and absAx_ still belong to the rejected iterate until residual() runs
  // again.
  void restorePrevious() {
    auto x = oneBased(x_), prev = oneBased(prev_);
    for (int64_t i = 1; i <= n_; ++i) x(i) = prev(i);
  }

  // || |A^-1| w ||_inf = ||diag(w) A^-1||_1 for the weights w; false when
  // the estimator needs more than the allowed rounds.
  bool weightedInverseNorm(const double *weights, double *norm) {
    const auto w = oneBased(weights);
    auto v = oneBased(d_);
    int64_t kase = 0, state[4] = {0, 0, 0, 0};
    *norm = 0.0;
    bool any = false;
    for (int64_t i = 1; i <= n_ && !any; ++i) any = w(i) != 0.0;
    // An empty class has all weights zero, and its norm is 0 without any solve.
    if (!any) return true;
    for (int64_t round = 0; round <= kMaxEstimateRounds; ++round) {
      // The estimator works by reverse communication: it returns with kase set to the product it
      // wants in v, and kase 0 means norm is final.
      ma57EstimateNorm1(&n_, &kase, d_, norm, prev_, signs_, state, zc_);
      if (kase == 0) return true;
      if (round == kMaxEstimateRounds) break;
      // kase 1 asks for diag(w) A^-1 v, the other case for its transpose. As A is symmetric, the
      // transpose is A^-1 diag(w) v, so the same solve serves with the scaling done first.
      if (kase == 1) {
        solve(d_);
        for (int64_t i = 1; i <= n_; ++i) v(i) *= w(i);
      } else {
        for (int64_t i = 1; i <= n_; ++i) v(i) *= w(i);
        solve(d_);
      }
    }
    return false;
  }

  double *absAx() const { return absAx_; }
  double *rowMax() const { return rowMax_.ptr(1); }

 private:
  template <class F>
  void forEachEntry(F f) const {
    for (int64_t k = 0; k < ne_; ++k) {
      const int64_t i = irn_[k], j = jcn_[k];
      // Entries with an index out of range are skipped, and repeated entries are each visited, so
      // they act as their sum.
      if (i >= 1 && i <= n_ && j >= 1 && j <= n_) f(i, j, a_[k]);
    }
  }

  int64_t n_, ne_;
  const double *a_;
  const int32_t *irn_, *jcn_;
  const double *fact_;
  const int64_t *lfact_;
  const int64_t *ifact_;
  const int64_t *lifact_;
  const double *b_;
  double *x_, *r_, *solveWork_, *absAx_;
  OneBased<double> rowMax_;
  double *d_, *prev_;
  int64_t *solveIwork_, *signs_;
  const int64_t *icntl_;
  ZV_context *zc_;
};

// More than one step is accepted only for jobs 0 and 2, the ones that iterate; job 3 with ICNTL(9)
// = 5 is refused.
bool badJob(int64_t job, int64_t steps) {
  if (job < 0 || job > 4) return true;
  return steps > 1 && job != 0 && job != 2;
}

}  // namespace

// Jobs 0 and 1 solve for X first, the others start from the caller's X. Jobs 0 and 2 then iterate
// up to ICNTL(9) steps, while 1, 3 and 4 make exactly one correction. The return value is always
// 0; the outcome is in INFO.
int ma57RefineSolve(const int64_t *JOB, const int64_t *N, const int64_t *NE, const double *A,
                    const int32_t *IRN, const int32_t *JCN, const double *FACT,
                    const int64_t *LFACT, const int64_t *IFACT, const int64_t *LIFACT,
                    const double *RHS, double *X, double *RESID, double *WORK, int64_t *IWORK,
                    const int64_t *ICNTL, const double *CNTL, int64_t *INFO, double *RINFO,
                    ZV_context *context) {
  auto info = oneBased(INFO);
  auto rinfo = oneBased(RINFO);
  auto icntl = oneBased(ICNTL);
  const int64_t job = *JOB, n = *N, ne = *NE, maxSteps = icntl(9);
  info(1) = info(2) = 0;
  // The argument checks in order: the first failing one sets INFO(1), INFO(2).
  const struct {
    bool fails;
    int64_t code, detail;
  } checks[] = {{n < 1, -1, n},
                {ne < 0, -2, ne},
                {badJob(job, maxSteps), -12, job},
                {maxSteps < 1, -13, maxSteps}};
  for (const auto &c : checks) {
    if (!c.fails) continue;
    info(1) = c.code;
    info(2) = c.detail;
    return 0;
  }
  // Cleared only after the checks, so a refused call leaves INFO(30) and RINFO as they were.
  info(30) = 0;
  for (int k = 6; k <= 13; ++k) rinfo(k) = 0.0;
  if (ne == 0) {
    // The zero matrix: X = 0, whose residual is the right-hand side.
    for (int64_t i = 0; i < n; ++i) {
      X[i] = 0.0;
      // For job 3 RESID is input and is left as passed.
      if (job != 3) RESID[i] = RHS[i];
    }
    return 0;
  }
  Refiner ref(n, ne, A, IRN, JCN, FACT, LFACT, IFACT, LIFACT, RHS, X, RESID, WORK, IWORK, ICNTL,
              context);
  // Must precede every backwardErrors call, which needs the row maxima.
  const double anorm = ref.rowNorms();
  if (job == 0 || job == 1) {
    for (int64_t i = 0; i < n; ++i) X[i] = RHS[i];
    ref.solve(X);
  }
  double omega1 = 0.0, omega2 = 0.0;
  int64_t steps = 0;
  if (job == 0 || job == 2) {
    ref.residual();
    ref.backwardErrors(&omega1, &omega2);
    bool done = omega1 + omega2 <= kEps;
    double last = omega1 + omega2;
    while (!done && steps < maxSteps) {
      ref.correct();
      ++steps;
      ref.residual();
      ref.backwardErrors(&omega1, &omega2);
      const double sum = omega1 + omega2;
      // Holds once the sum is lost when added to 1, at 2^-53 or below, which is stricter than the
      // test before the loop.
      if (1.0 + sum == 1.0) {
        done = true;
      } else if (sum > CNTL[2] * last) {
        done = true;  // no longer converging fast enough
        if (sum > last) {
          ref.restorePrevious();
          ref.residual();
          ref.backwardErrors(&omega1, &omega2);
        }
      }
      last = sum;
    }
    // The steps ran out before a stopping test held; X keeps the last iterate and the results
    // below are still filled in.
    if (!done) info(1) = -8;
  } else {
    // Job 3 takes the caller's RESID as the residual of X for the correction.
    if (job != 3) ref.residual();
    ref.correct();
    steps = 1;
    ref.residual();
    ref.backwardErrors(&omega1, &omega2);
  }
  // A step that was undone is counted too.
  info(30) = steps;
  rinfo(6) = omega1;
  rinfo(7) = omega2;
  rinfo(8) = anorm;
  rinfo(9) = normInf(OneBased<const double>(X), n);
  rinfo(10) = normInf(OneBased<const double>(RESID), n);
  if (icntl(10) > 0) {
    // Class weights replace |A||x| and the row norms from here on.
    double w1 = 0.0, w2 = 0.0, cond1 = 0.0, cond2 = 0.0;
    // w1 and w2 are discarded; the call is made for the weights it leaves in absAx_ and rowMax_.
    ref.backwardErrors(&w1, &w2, true);
    if (!ref.weightedInverseNorm(ref.absAx(), &cond1) ||
        !ref.weightedInverseNorm(ref.rowMax(), &cond2)) {
      // RINFO(11) to RINFO(13) stay zero on this exit, while the values set above remain.
      info(1) = -14;
      return 0;
    }
    const double xnorm = rinfo(9);
    // A zero solution has no relative error, so the three values stay zero. Otherwise cond1 = 6
    // with xnorm = 2 gives RINFO(11) = 3, and omega1 = 1e-16 then adds 3e-16 to the bound.
    if (xnorm > 0.0) {
      rinfo(11) = cond1 / xnorm;
      rinfo(12) = cond2 / xnorm;
      rinfo(13) = omega1 * rinfo(11) + omega2 * rinfo(12);
    }
  }
  return 0;
}
