// Condensing and expansion of the barrier systems' vectors. A slack i of row
// c (Jacobian entry -s_i, slack block d_i: slackDiag for KKT content, 1 for
// AUG content) is folded into its row as s_i r_i / d_i and recovered as
// ds_i = (s_i y_c + r_i) / d_i. Form 2 folds each bound row into its
// variable with weight elimScale, form 3 the eliminated rows through A_E,
// keeping their right-hand sides in elimRhs for the expansion. A cone
// slack block is P(w)^-1 of the scaling point w for KKT content (the
// identity for AUG content): folded as P(w) r, recovered as P(w) (y + r).
#include "linsys/kkt_condense.h"

#include <algorithm>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "interior/cones/cone_kernels.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "linsys/assembly_helpers.h"

namespace {

struct Folding {
  ZV_context *zc;
  const BarrierState *bs;
  LinsysData *sys;
  bool aug;
  int32_t mode;

  int32_t slackPos(int32_t i) const {
    return i < bs->numIneqRows ? ineqSlackBegin(bs) + i : boundSlackBegin(bs) + (i - bs->numIneqRows);
  }
  int32_t slackRow(int32_t i) const {
    return i < bs->numIneqRows ? bs->numEqRows + i : boundRowBegin(bs) + (i - bs->numIneqRows);
  }
  int32_t coneRow(int32_t j) const { return bs->numEqRows + bs->numIneqRows + j; }
  double slackDiag(int32_t i) const { return aug ? 1.0 : bs->slackDiag[i]; }
  // The variable entry of bound row k.
  double boundCoefficient(int32_t k) const { return bs->jacValues[slackEntriesBegin(bs) - bs->numBoundRows + k]; }
  bool eliminated(int32_t c) const { return bs->rowEliminated[c] != 0; }
  // out := the inverse of the cone slack block applied to the cone vector v.
  void coneScaling(const double *v, double *out) const {
    if (aug || !coneBlocksPresent(bs->cones)) {
      std::copy(v, v + bs->cones.coneDim, out);
    } else {
      SOConeMultiplyToP2Inv(zc, v, out);
    }
  }
};

void condense(const Folding &f, const double *rhs, double *out) {
  const BarrierState *bs = f.bs;
  const int32_t nv = bs->numVars, np = bs->numPrimal, nd = bs->numDual;
  std::copy(rhs, rhs + nv, out);
  if (f.mode == 1) {
    std::fill(out + nv, out + f.sys->dim, 0.0);
    return;
  }
  std::copy(rhs + np, rhs + np + nd, out + nv);
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t pos = f.slackPos(i);
    out[nv + f.slackRow(i)] += bs->x[pos] * rhs[pos] / f.slackDiag(i);
  }
  {
    WorkArray<double> t(f.zc, bs->cones.coneDim);
    f.coneScaling(rhs + coneBlockBegin(bs), t.data());
    for (int32_t j = 0; j < bs->cones.coneDim; ++j) out[nv + f.coneRow(j)] += t[j];
  }
  LinsysData *sys = f.sys;
  if (sys->form == 2) {
    const int32_t first = boundRowBegin(bs);
    for (int32_t k = 0; k < bs->numBoundRows; ++k) {
      sys->elimRhs[k] = out[nv + first + k];
      out[bs->boundVar[k]] += sys->elimRhs[k] * sys->elimScale[k] * f.boundCoefficient(k);
    }
  } else if (sys->form == 3) {
    WorkArray<double> scaled(f.zc, bs->numElimRows);
    for (int32_t c = bs->numEqRows; c < nd; ++c) {
      const int32_t slot = c - bs->numEqRows;
      sys->elimRhs[slot] = f.eliminated(c) ? out[nv + c] : 0.0;
      if (f.eliminated(c)) scaled[bs->rowShift[c] - 1] = out[nv + c] * sys->elimScale[slot];
    }
    WorkArray<double> product(f.zc, nv);
    csrMatTransVec_32(f.zc, 0, nv, bs->numElimRows, bs->elimJacNnz, bs->elimValues, bs->elimRowStart,
                      bs->elimCols, scaled.data(), product.data());
    for (int32_t v = 0; v < nv; ++v) out[v] += product[v];
    for (int32_t c = 0; c < nd; ++c) {
      if (!f.eliminated(c)) out[nv + c - bs->rowShift[c]] = out[nv + c];
    }
  }
  if (f.aug) return;
  const int32_t coneRows = bs->cones.expandedBlocks != 0 ? 2 * bs->cones.numCones : 0;
  std::fill(out + sys->dim - coneRows, out + sys->dim, 0.0);
}

// Rows eliminated by forms 2 and 3 recovered from the variables.
void recoverEliminatedRows(const Folding &f, double *x) {
  const BarrierState *bs = f.bs;
  LinsysData *sys = f.sys;
  const int32_t nv = bs->numVars, nd = bs->numDual;
  if (sys->form == 2) {
    const int32_t first = boundRowBegin(bs);
    for (int32_t k = 0; k < bs->numBoundRows; ++k) {
      double y = f.boundCoefficient(k) * x[bs->boundVar[k]];
      if (f.mode == 0) y -= sys->elimRhs[k];
      x[nv + first + k] = y * sys->elimScale[k];
    }
  } else if (sys->form == 3) {
    for (int32_t c = nd - 1; c >= 0; --c) {
      if (!f.eliminated(c)) x[nv + c] = x[nv + c - bs->rowShift[c]];
    }
    WorkArray<double> r(f.zc, bs->numElimRows);
    csrMatVec_32(f.zc, 0, nv, bs->numElimRows, bs->elimJacNnz, bs->elimValues, bs->elimRowStart, bs->elimCols, x,
                 r.data());
    for (int32_t c = bs->numEqRows; c < nd; ++c) {
      if (!f.eliminated(c)) continue;
      const int32_t slot = c - bs->numEqRows;
      x[nv + c] = -sys->elimScale[slot] * (sys->elimRhs[slot] - r[bs->rowShift[c] - 1]);
    }
  }
}

// Slack steps into slackSteps, then x laid out as [variables; slack steps;
// constraint part].
void expand(const Folding &f, double *slackSteps, const double *rhsCopy, double *x) {
  const BarrierState *bs = f.bs;
  const int32_t nv = bs->numVars, np = bs->numPrimal, nd = bs->numDual;
  recoverEliminatedRows(f, x);
  const double beta = f.mode == 1 ? 0.0 : 1.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t pos = f.slackPos(i);
    const double r = beta != 0.0 ? rhsCopy[pos] : 0.0;
    slackSteps[pos - nv] = (bs->x[pos] * x[nv + f.slackRow(i)] + r) / f.slackDiag(i);
  }
  WorkArray<double> coneSum(f.zc, bs->cones.coneDim);
  for (int32_t j = 0; j < bs->cones.coneDim; ++j) {
    coneSum[j] = x[nv + f.coneRow(j)] + (beta != 0.0 ? rhsCopy[coneBlockBegin(bs) + j] : 0.0);
  }
  f.coneScaling(coneSum.data(), slackSteps + (coneBlockBegin(bs) - nv));
  for (int32_t c = nd - 1; c >= 0; --c) x[np + c] = x[nv + c];
  std::copy(slackSteps, slackSteps + (np - nv), x + nv);
}

Folding kktFolding(ZV_context *zc, int32_t mode) {
  return Folding{zc, zc->barrierState, &zc->linsysData[LINSYS_KKT], zc->barrierState->kktHoldsAug != 0, mode};
}
Folding augFolding(ZV_context *zc) { return Folding{zc, zc->barrierState, &zc->linsysData[LINSYS_AUG], true, 0}; }

}  // namespace

bool condensesSlacks(const ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  return bs->numSlacks + bs->cones.coneDim > 0;
}

void condenseKktRhs(ZV_context *zc, const double *rhs, double *out, int32_t mode) {
  condense(kktFolding(zc, mode), rhs, out);
}

void expandKktSolution(ZV_context *zc, double *primalWork, const double *rhsCopy, double *solution, int32_t mode) {
  expand(kktFolding(zc, mode), primalWork, rhsCopy, solution);
}

void condenseAugRhs(ZV_context *zc, const double *primalRhs, const double *consRhs, double *out) {
  const BarrierState *bs = zc->barrierState;
  WorkArray<double> rhs(zc, int64_t{bs->numPrimal} + bs->numDual);
  std::copy(primalRhs, primalRhs + bs->numPrimal, rhs.data());
  std::copy(consRhs, consRhs + bs->numDual, rhs.data() + bs->numPrimal);
  condense(augFolding(zc), rhs.data(), out);
}

void expandAugSolution(ZV_context *zc, double *solution, const double *primalRhs, double *primalOut,
                       double *dualOut) {
  const BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars, np = bs->numPrimal;
  WorkArray<double> slackSteps(zc, np - nv);
  expand(augFolding(zc), slackSteps.data(), primalRhs, solution);
  std::copy(solution, solution + np, primalOut);
  std::copy(solution + np, solution + np + bs->numDual, dualOut);
}
