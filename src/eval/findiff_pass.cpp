/*
 * Differences one callback with respect to one variable at a time and adds the quotients to the
 * objective gradient and the Jacobian, or to the residual Jacobian. finiteDiffOnePass checks the
 * stop flag and the mask, then a VariablePass chooses a scheme, evaluates at one or two perturbed
 * points, and records and accumulates the result. The shared state is common to the threads, while
 * each thread perturbs x in its own FdWork. A failure raises the shared stop flag, after which
 * quotients not yet finished are dropped.
 */
#include "eval/findiff_pass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "eval/app_evaluations.h"
#include "eval/eval_callback.h"
#include "eval/findiff_eval.h"
#include "eval/findiff_step.h"
#include "options/option_resolve.h"
#include "solve/feasibility.h"

namespace {

int64_t entryCount(const EvalCallback *cb, bool residuals) { return residuals ? cb->nRJacNnz : cb->nCJacNnz; }

// Variable and row of the callback's derivative entry e, and its output position.
struct EntryPlace {
  int64_t pos;
  int32_t var;
  int32_t row;
};

// Entry e is numbered within the callback; the index array turns it into a position in the whole
// pattern, where its variable and row are read.
EntryPlace entryPlace(const ZV_context *zc, const EvalCallback *cb, bool residuals, int64_t e) {
  if (residuals) {
    const int64_t p = cb->naRJacIndex[e];
    return {p, static_cast<int32_t>(zc->rsd_jacIndexVars[p]), static_cast<int32_t>(zc->rsd_jacIndexRsds[p])};
  }
  const int64_t p = cb->naCJacIndex[e];
  return {p, zc->app_jacIndexVars[p], zc->app_jacIndexCons[p]};
}

// The bounds that limit the steps of variable i.
double lowerBound(const ZV_context *zc, int32_t i) {
  return zc->app_xLoOrig != nullptr ? zc->app_xLoOrig[i] : zc->app_xLoBnds[i];
}
double upperBound(const ZV_context *zc, int32_t i) {
  return zc->app_xUpOrig != nullptr ? zc->app_xUpOrig[i] : zc->app_xUpBnds[i];
}

bool takesIntegerSteps(const ZV_context *zc, int32_t i) {
  return zc->options.mip_relaxable == ZV_MIP_RELAXABLE_NONE && zc->app_xType != nullptr && zc->app_xType[i] != 0;
}

enum class Scheme { None, Forward, Central };

// A difference quotient of variable i: the values at the last point, those
// it is taken against, and the divisor.
struct Quotient {
  double f;
  const double *values;
  double refObj;
  const double *refValues;
  double divisor;
};

class VariablePass {
 public:
  VariablePass(ZV_context *zc, FdPassShared &shared, FdWork &work, int32_t i)
      : zc_(zc), s_(shared), w_(work), i_(i), xi_(work.x[i]), integer_(takesIntegerSteps(zc, i)) {}

  void run() {
    double h = 0.0;
    double second = 0.0;
    const Scheme scheme = chooseScheme(&h, &second);
    if (scheme == Scheme::None) return;
    Quotient q{};
    if (scheme == Scheme::Central) {
      const int rc = central(h, second, &q);
      if (rc == 0) return finish(q);
      // Only an evaluation error of a continuous variable is retried one-sided; any other code, or
      // any error of an integer variable, ends the pass.
      if (rc != -502 || integer_) return fail(rc);
      h = fdStepSize(zc_, s_.cb, i_, w_.x.data(), 1, 1);  // an evaluation error: forward instead
    }
    const int rc = forward(h, &q);
    if (rc != 0) return fail(rc);
    finish(q);
  }

 private:
  Scheme chooseScheme(double *h, double *second) {
    if (!integer_) {
      if (s_.cb->gradopt == CB_GRADOPT_FORWARD) {
        *h = fdStepSize(zc_, s_.cb, i_, w_.x.data(), 1, 1);
        return Scheme::Forward;
      }
      *h = fdStepSize(zc_, s_.cb, i_, w_.x.data(), 1, 0);
      *second = -*h;  // the central step mirrored
      return Scheme::Central;
    }
    const double lo = lowerBound(zc_, i_);
    const double up = upperBound(zc_, i_);
    // With bounds [0, 1], x = 0 gives the forward step +1 and x = 1 falls through to the step -1;
    // x = 1 in [0, 2] has both neighbours and is central.
    if (up >= xi_ + 1.0) {
      *h = 1.0;
      *second = -1.0;
      return lo > xi_ - 1.0 ? Scheme::Forward : Scheme::Central;
    }
    if (xi_ - 1.0 >= lo) {
      *h = -1.0;
      return Scheme::Forward;
    }
    return Scheme::None;  // neither neighbour is inside the bounds
  }

  int evaluateAt(double step, double *f) {
    w_.x[i_] = xi_ + step;
    const int rc = callbackForFinDiffFC(zc_, s_.cb, w_.x.data(), f, w_.values.data());
    w_.x[i_] = xi_;
    return rc;
  }

  // The point x + step e_i of an integer variable is a best-point candidate.
  void offer(double step, double f) {
    if (!s_.tracking || !integer_) return;
    w_.x[i_] = xi_ + step;
#pragma omp critical(best)
    {
      // offerBestPoint adds the model's terms in place, so it gets a copy; the difference still
      // needs the callback's own values.
      std::copy(w_.values.data(), w_.values.data() + s_.m, w_.bestValues.data());
      double completed = f;
      offerBestPoint(zc_, s_.best, w_.x.data(), &completed, w_.bestValues.data());
    }
    w_.x[i_] = xi_;
  }

  int central(double h, double second, Quotient *q) {
    double fP = 0.0;
    if (const int rc = evaluateAt(h, &fP)) return rc;
    offer(h, fP);
    // The second evaluation reuses the values array, so the first point's results must be saved
    // before it.
    std::copy(w_.values.data(), w_.values.data() + s_.m, w_.refValues.data());
    double f = 0.0;
    if (const int rc = evaluateAt(second, &f)) return rc;
    // Numerator and divisor both run from the first point to the second: for f = x^2 at the
    // integer x = 3, (f(2) - f(4)) / -2 = -12 / -2 = 6. For a continuous variable the divisor is
    // the distance between the rounded points.
    const double divisor = integer_ ? -2.0 : (xi_ + second) - (xi_ + h);
    *q = Quotient{f, w_.values.data(), fP, w_.refValues.data(), divisor};
    return 0;
  }

  int forward(double h, Quotient *q) {
    double f = 0.0;
    int rc = evaluateAt(h, &f);
    // Halving moves the point back towards x until the callback can evaluate it; the sign is kept,
    // and the last h becomes the divisor.
    while (rc == -502 && !integer_ && std::fabs(h) > DBL_EPSILON) {
      h *= 0.5;
      rc = evaluateAt(h, &f);
    }
    if (rc != 0) return rc;
    offer(h, f);
    *q = Quotient{f, w_.values.data(), s_.f0, s_.c0, h};
    return 0;
  }

  void finish(const Quotient &q) {
    if (s_.stop.load() != 0) return;
    record(q);
    accumulate(q);
  }

  void fail(int rc) {
    // evalError is set before stop, so a thread that sees the stop of this failure also sees its
    // cause.
    if (rc == -502) s_.evalError.store(1);
    s_.stop.store(1);
  }

  void record(const Quotient &q) {
    if (zc_->fdRecord != 1) return;
    const EvalCallback *cb = s_.cb;
    const int64_t id = cb->nId;
    if (zc_->fdLagValues != nullptr) {
      // A callback's row has n + 1 values here but n steps below: with n = 3, callback 2 and
      // variable 1 use elements 9 and 7. Slot n of the row is not written here.
      zc_->fdLagValues[id * (s_.n + 1) + i_] = callbackLagrangian(cb, q.f, q.values, zc_->app_l);
    }
    if (zc_->fdStepsUsed != nullptr) zc_->fdStepsUsed[id * s_.n + i_] = q.divisor;
  }

  void accumulate(const Quotient &q) {
    // The elements written here belong to variable i alone, so threads working on different
    // variables do not write the same one. Results are added, so what the outputs held before the
    // pass stays in the sum.
    const FdColumns &cols = *s_.columns;
    const double d = q.divisor;
    if (!s_.residuals) {
      for (int32_t k = 0; k < cols.objCount[i_]; ++k) s_.objGrad[i_] += (q.f - q.refObj) / d;
    }
    for (int64_t k = cols.groups.starts[i_]; k < cols.groups.starts[i_ + 1]; ++k) {
      const int32_t r = cols.row[k];
      s_.jac[cols.pos[k]] += (q.values[r] - q.refValues[r]) / d;
    }
  }

  ZV_context *zc_;
  FdPassShared &s_;
  FdWork &w_;
  const int32_t i_;
  const double xi_;
  const bool integer_;
};

}  // namespace

FdColumns::FdColumns(ZV_context *zc, const EvalCallback *cb, bool residuals)
    : groups(zc, zc->app_n, entryCount(cb, residuals),
             [&](int64_t e) { return entryPlace(zc, cb, residuals, e).var; }),
      pos(zc, entryCount(cb, residuals)),
      row(zc, entryCount(cb, residuals)),
      objCount(zc, zc->app_n) {
  const int64_t count = entryCount(cb, residuals);
  for (int64_t k = 0; k < count; ++k) {
    const EntryPlace p = entryPlace(zc, cb, residuals, groups.order[k]);
    pos[k] = p.pos;
    row[k] = p.row;
  }
  if (!residuals) {
    for (int64_t e = 0; e < cb->nnzObj; ++e) ++objCount[cb->objIndexVars[e]];
  }
}

FdWork::FdWork(ZV_context *zc, const double *xIn, int32_t n, int32_t m)
    : x(zc, n), values(zc, m), refValues(zc, m), bestValues(zc, m) {
  std::copy(xIn, xIn + n, x.data());
}

int finiteDiffOnePass(ZV_context *zc, FdPassShared &shared, FdWork &work, int32_t i) {
  if (shared.stop.load() != 0) return 1;
  if (shared.cb->varMask != nullptr && shared.cb->varMask[i] == 0) return 1;
  VariablePass(zc, shared, work, i).run();
  return 1;
}

void offerBestPoint(ZV_context *zc, FdBestPoint *best, const double *x, double *f, double *values) {
  addModelTermsFC(zc, x, f, values, 1);
  const double err = feasError(zc, x, values, nullptr, nullptr, nullptr);
  // Written as a negation so that a NaN error is rejected too.
  if (!(err <= effectiveFeastol(zc))) return;
  // A tie or a NaN objective keeps the stored point.
  const bool better = zc->objGoal == 1 ? *f > *best->obj : *f < *best->obj;
  if (!better) return;
  *best->obj = *f;
  const int32_t m = fdValueCount(zc);
  std::copy(x, x + zc->app_n, best->x);
  std::copy(values, values + m, best->c);
  if (best->saveIterate != nullptr) {
    best->saveIterate(zc, best->x, zc->app_l, best->c, zc->app_objGrad, zc->app_jac, err, zc->absOptError,
                      *best->obj);
  }
}
