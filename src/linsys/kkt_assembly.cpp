// KKT assembly: [H + δ_H I, J^T; J, -D] with D the slack terms s/λ plus δ
// (equality rows: the equality value, fixed rows: δ); form 2 folds each
// bound row into its variable's diagonal as 1/(s/λ + δ), form 3 the
// eliminated rows as A_E^T D A_E. AUG content puts the identity in the
// variable block and a² for the slack terms.
#include "linsys/kkt_assembly.h"

#include "context/compcons_measures.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "linalg/timers.h"
#include "linsys/assembly_helpers.h"
#include "linsys/kkt_form3.h"
#include "linsys/kkt_lbfgs_correction.h"
#include "linsys/kkt_regularisation.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_entry_order.h"
#include "presolve/problem/classify.h"
#include "linsys/pardiso_calls.h"
#include "zorvan.h"

namespace {

constexpr int kTimerSlotKktForm = 50;
constexpr int kHessoptGaussNewton = 7;
// Restart kind of a run on the switched feasibility problem.
constexpr int32_t kRestartSwitched = 3;
constexpr double kFixedVarDiagonal = 1e-15;


struct KktValues {
  const ZV_context *zc;
  const BarrierState *bs;
  bool aug;
  double eqValue;
  int32_t form;
  double theta;  // L-BFGS scaling: the variable block is theta I under lbfgs

  // Variable j of the lbfgs diagonal: theta, 1e-15 on a fixed presolved
  // variable, 0 on the auxiliary variables before the reformulation ones.
  double lbfgsDiagonal(int32_t j) const {
    if (j < zc->pre_n) return zc->pre_xBoundKind != nullptr && zc->pre_xBoundKind[j] == BOUND_EQUAL ? kFixedVarDiagonal : theta;
    return j >= bs->numVars - bs->cones.reformRows ? theta : 0.0;
  }
  double boundDelta(int32_t k) const { return boundHonoured(zc, k) ? 0.0 : bs->regDelta; }
  double slackCoefficient(int64_t entry) const {
    const double a = bs->jacValues[entry];
    return a * a;
  }
  // Cone k's block of P(w): v = 2 w_a w_b, plus det w on the diagonal,
  // minus 2 det w at (0, 0), plus delta; stored -v. Expanded: the diagonal
  // -det w - delta and the columns of the two auxiliary rows.
  double coneBlockValue(int32_t k, int32_t row, int32_t col) const {
    const ConeData &cd = bs->cones;
    const double delta = bs->regDelta, det = cd.coneDetW[k];
    const int32_t first = bs->numVars + bs->numEqRows + bs->numIneqRows + cd.coneStart[k];
    const int32_t aux = coneAuxRowsBegin(bs, form) + 2 * k;
    const double *w = cd.coneW + cd.coneStart[k];
    if (row >= coneAuxRowsBegin(bs, form)) return row == aux ? 2.0 - delta : -2.0 * det - delta;
    const int32_t a = row - first;
    if (cd.expandedBlocks != 0) {
      if (col == row) return -det - delta;
      return col == aux ? -2.0 * w[a] : 2.0 * det;
    }
    const int32_t b = col - first;
    double v = 2.0 * w[a] * w[b];
    if (a == b) v += det + delta;
    if (a == 0 && b == 0) v -= 2.0 * det;
    return -v;
  }

  double at(EntrySource source, int64_t index, int32_t row, int32_t col) const {
    const double delta = bs->regDelta;
    const int64_t slacks = slackEntriesBegin(bs);
    switch (source) {
      case EntrySource::kHessian:
        if (aug) return row == col ? 1.0 : 0.0;
        return zc->pre_hess[index] + (row == col ? bs->hessShift : 0.0);
      case EntrySource::kMissingDiag:
        return aug ? 1.0 : bs->hessShift + reformulatedNormCurvature(zc, col, bs->lambda);
      case EntrySource::kCoupling:
        return 0.0;  // set by the coupling routine
      case EntrySource::kUnitDiag:
        return aug ? 1.0 : lbfgsDiagonal(col);
      case EntrySource::kProduct:
        return 0.0;
      case EntrySource::kJacobian:
        return bs->jacValues[index];
      case EntrySource::kSlackRow:
        return -((aug ? slackCoefficient(slacks + index) : bs->slackDiagInv[index]) + delta);
      case EntrySource::kConeBlock:
        return coneBlockValue(static_cast<int32_t>(index), row, col);
      case EntrySource::kBoundRow: {
        const int32_t k = static_cast<int32_t>(index);
        const int64_t entry = slacks + bs->numIneqRows + bs->cones.coneDim + k;
        const double term = aug ? slackCoefficient(entry) : bs->slackDiagInv[bs->numIneqRows + k];
        return -(term + boundDelta(k));
      }
      case EntrySource::kEqualityRow:
        return -eqValue;
      case EntrySource::kFixedRow:
        return -delta;
    }
    return 0.0;
  }
};

// AUG content: every cone's scaling point becomes its identity (the cone
// kernels recompute it before the next KKT content).
void coneScalingToIdentity(const BarrierState *bs) {
  const ConeData &cd = bs->cones;
  if (cd.numCones == 0 || cd.coneW == nullptr || cd.coneIdentity == nullptr) return;
  for (int32_t r = 0; r < cd.coneDim; ++r) cd.coneW[r] = cd.coneIdentity[r];
  for (int32_t k = 0; k < cd.numCones; ++k) cd.coneDetW[k] = 1.0;
}

// Form 2: each bound row adds its weight to the diagonal of its variable.
void foldBoundRows(const KktValues &v, LinsysData *kkt) {
  const BarrierState *bs = v.bs;
  const int64_t boundSlacks = slackEntriesBegin(bs) + bs->numIneqRows + bs->cones.coneDim;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    const double term =
        v.aug ? v.slackCoefficient(boundSlacks + k) : bs->slackDiagInv[bs->numIneqRows + k] + v.boundDelta(k);
    const double w = eliminatedWeight(term);
    kkt->elimScale[k] = w;
    kkt->values[bs->kktDiagPos[bs->boundVar[k]]] += w;
  }
}

// The feasibility problem after a switch, with a proximal objective.
bool proximalTermActive(const ZV_context *zc) {
  const int obj = zc->options.bar_switchobj;
  const bool proximal = obj == ZV_BAR_SWITCHOBJ_SCALARPROX || obj == ZV_BAR_SWITCHOBJ_DIAGPROX;
  return proximal && zc->barrierState->switchMode != 0 && zc->restartKind == kRestartSwitched;
}

// The complementarity coupling through the context's view of the KKT matrix.
void addCoupling(ZV_context *zc, const LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  zc->kktDim = kkt->dim;
  zc->kktRowStarts = kkt->rowStart;
  zc->kktValues = kkt->values;
  zc->kktAddedDiag = bs->hessMissingDiag;
  zc->kktAddedDiagCount = bs->hessMissingDiag != nullptr ? bs->numVars : 0;
  addCompConsToKkt(zc);
}

}  // namespace

void barrierKKTform(ZV_context *zc, int32_t newRegularisation) {
  BarrierState *bs = zc->barrierState;
  KernelTiming timing(zc, kTimerSlotKktForm, &bs->kktFormCount);
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  if (kkt->values == nullptr || kkt->dim == 0) return;  // qr or another algorithm: no KKT storage
  const bool aug = bs->kktHoldsAug != 0;
  const double eqValue = chooseKktRegularisation(zc, aug, newRegularisation != 0);
  if (bs->linsysShared != 0 && !aug) bs->augFactored = 0;
  if (aug) coneScalingToIdentity(bs);
  const KktValues values{zc, bs, aug, eqValue, kkt->form, lbfgsScaling(zc)};
  RowWriter writer{kkt};
  writer.start();
  if (kkt->form == 3) assembleKktForm3Block(zc, kkt);
  forEachSystemEntry(zc, kkt->form, true, [&](int32_t row, int32_t col, EntrySource source, int64_t index) {
    writer.place(row, values.at(source, index, row, col));
  });
  if (kkt->form == 2) foldBoundRows(values, kkt);
  if (!aug && zc->pre_ncc > 0) addCoupling(zc, kkt);
  if (!aug && proximalTermActive(zc)) addProximalHessianTerm(zc);
  if (kkt->colIndex64 != nullptr) {
    const int32_t floorRows = aug ? 0 : bs->numVars - bs->cones.reformRows;
    reorderPardisoValues(kkt, floorRows, bs->pardisoDiagFloor);
  }
}

void addProximalHessianTerm(ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  const int hessopt = zc->resolvedHessopt;
  if (hessopt != ZV_HESSOPT_EXACT && hessopt != kHessoptGaussNewton) return;
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  const bool scalar = zc->options.bar_switchobj == ZV_BAR_SWITCHOBJ_SCALARPROX;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    const double term = scalar ? bs->proxScalar * bs->proxScalar : bs->proxDiag[j];
    kkt->values[bs->kktDiagPos[j]] += bs->proxWeight * term;
  }
}
