// Form and storage of the barrier systems.
//
// Form (bar_linsys): full and slacks give 1; bounds gives 2 when there is a
// bound row and no reformulated norm constraint, else 1; ineqs gives 3 when
// nothing rules it out (below), else 2 above 10000 bound rows (or 1); auto
// gives 1, or under the direct algorithm behaves like bounds for large
// problems. Shared storage keeps one matrix for both systems.
#include "linsys/linsys_forms.h"

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "zorvan.h"

namespace {

// The limit itself already counts as large: pre_n + pre_m = 9999 still gets MA27 for the AUG
// system, 10000 gets MA57.
constexpr int64_t kHybridAugMa27Limit = 10000;
constexpr int32_t kLargeBoundRows = 9999;
constexpr int32_t kForm3FallbackBoundRows = 10000;
constexpr int32_t kRestartFeasibilityProblem = 4;
constexpr int32_t kRestartAfterFeasibilityProblem = 5;

bool usesCallback(const ZV_context *zc) { return zc->linsolverCallback != nullptr; }
bool direct(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

int32_t boundsForm(const BarrierState *bs) { return bs->cones.numReformulated == 0 && bs->numBoundRows >= 1 ? 2 : 1; }

// Reads the back ends of both records, so chooseLinsysBackEnds has to run first. One system on
// MA97 or MA86 rules the form out for both.
bool form3Allowed(const ZV_context *zc, const BarrierState *bs) {
  const LinsysData *sys = zc->linsysData;
  for (int id = LINSYS_AUG; id <= LINSYS_KKT; ++id) {
    if (sys[id].backEnd == ZV_LINSOLVER_MA97 || sys[id].backEnd == ZV_LINSOLVER_MA86) return false;
  }
  return bs->numPenaltyVars == 0 && bs->numRelaxedEq == 0 && bs->numFixed == 0 && bs->cones.numCones == 0 &&
         bs->cones.numReformulated == 0 && zc->resolvedHessopt != ZV_HESSOPT_LBFGS && zc->pre_ncc == 0 &&
         !usesCallback(zc);
}

int32_t form3Fallback(const BarrierState *bs) {
  return bs->cones.numReformulated == 0 && bs->numBoundRows > kForm3FallbackBoundRows ? 2 : 1;
}

// Without inequality rows there is nothing to eliminate and the plain bounds rule applies. The two
// ways out differ: with no reformulated norm constraint and 5000 bound rows, boundsForm gives 2
// but form3Fallback gives 1.
int32_t form3Rule(const ZV_context *zc, const BarrierState *bs) {
  if (bs->numIneqRows < 1) return boundsForm(bs);
  return form3Allowed(zc, bs) ? 3 : form3Fallback(bs);
}

bool largeProblem(const ZV_context *zc, const BarrierState *bs, int32_t restartKind) {
  // The comparison is strict against 9999, so 10000 bound rows are large here, while form3Fallback
  // needs 10001 before it gives 2.
  return zc->pre_isBoundConstrained != 0 || zc->pre_ncc > 0 || bs->numBoundRows > kLargeBoundRows ||
         (restartKind == kRestartFeasibilityProblem && zc->resolvedHessopt == ZV_HESSOPT_EXACT);
}

}  // namespace

// Repeated calls keep the existing records and their contents. The other functions here index
// zc->linsysData without a null test, so this one has to come first.
void ensureLinsysData(ZV_context *zc) {
  if (zc->linsysData != nullptr) return;
  void *block = nullptr;
  allocBytes(zc, &block, 2 * sizeof(LinsysData));
  zc->linsysData = static_cast<LinsysData *>(block);
}

void chooseLinsysBackEnds(ZV_context *zc) {
  LinsysData *sys = zc->linsysData;
  const int32_t linsolver = zc->resolvedLinsolver;
  if (usesCallback(zc)) {
    sys[LINSYS_AUG].backEnd = sys[LINSYS_KKT].backEnd = kLinsysCallback;
  } else if (linsolver == ZV_LINSOLVER_HYBRID) {
    sys[LINSYS_KKT].backEnd = ZV_LINSOLVER_MA57;
    // One operand is widened before the addition, so the sum of two large 32-bit counts cannot
    // overflow.
    const bool small = int64_t{zc->pre_n} + zc->pre_m < kHybridAugMa27Limit;
    sys[LINSYS_AUG].backEnd = small ? ZV_LINSOLVER_MA27 : ZV_LINSOLVER_MA57;
  } else {
    sys[LINSYS_AUG].backEnd = sys[LINSYS_KKT].backEnd = linsolver;
  }
}

void chooseLinsysForms(ZV_context *zc, int32_t restartKind) {
  const BarrierState *bs = zc->barrierState;
  LinsysData *sys = zc->linsysData;
  const int32_t choice = zc->options.bar_linsys;
  int32_t augForm = 1, kktForm = 1;
  // A run after the feasibility problem resumes with the forms it had before, so that the auto
  // rule is not evaluated again on counts that may have changed. Only an explicit request to
  // eliminate inequalities is decided afresh.
  if (restartKind == kRestartAfterFeasibilityProblem) {
    augForm = bs->savedAugForm;
    kktForm = bs->savedKktForm;
    if (choice == ZV_BAR_LINSYS_ELIMINATE_INEQS) {
      // A saved form 3 survives only while its conditions still hold. Each system is replaced on
      // its own, so a saved 1 or 2 next to it stays as it was.
      augForm = kktForm = form3Rule(zc, bs);
    } else if ((augForm == 3 || kktForm == 3) && !form3Allowed(zc, bs)) {
      if (augForm == 3) augForm = form3Fallback(bs);
      if (kktForm == 3) kktForm = form3Fallback(bs);
    }
  } else if (choice == ZV_BAR_LINSYS_COMPACT2 ||
             (choice == ZV_BAR_LINSYS_AUTO && direct(zc) && largeProblem(zc, bs, restartKind))) {
    augForm = kktForm = boundsForm(bs);
  } else if (choice == ZV_BAR_LINSYS_ELIMINATE_INEQS) {
    augForm = kktForm = form3Rule(zc, bs);
  }
  sys[LINSYS_AUG].form = augForm;
  sys[LINSYS_KKT].form = kktForm;
  // Reports the KKT form. The two forms can differ only when they come from the saved pair.
  zc->resolvedBarLinsys = kktForm;
}

void chooseLinsysStorage(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const SolverOptions &o = zc->options;
  bs->kktHoldsAug = 0;
  const bool knownConvex = zc->convexFlag == 1 || o.convex == ZV_CONVEX_YES;
  const bool soc = bs->cones.numCones > 0 && o.bar_conic_enable == ZV_BAR_CONIC_ENABLE_SOC;
  // Low memory asks for sharing outright; auto asks for it only with known convexity, second-order
  // cones or a host callback. Being a candidate is not enough: the conditions below can still veto
  // either choice.
  const bool candidate =
      o.bar_linsys_storage == ZV_BAR_LINSYS_STORAGE_LOWMEM ||
      (o.bar_linsys_storage == ZV_BAR_LINSYS_STORAGE_AUTO && (knownConvex || soc || usesCallback(zc)));
  const bool form3 = zc->linsysData[LINSYS_AUG].form == 3 || zc->linsysData[LINSYS_KKT].form == 3;
  bs->linsysShared = candidate && direct(zc) && zc->pre_ncc == 0 && zc->resolvedHessopt != ZV_HESSOPT_LBFGS &&
                             zc->resolvedLinsolver != ZV_LINSOLVER_DENSEQR && !form3
                         ? 1
                         : 0;
  zc->resolvedBarLinsysStorage = bs->linsysShared;
}

// The result is the number told to the host, not an index for the record: with shared storage the
// KKT system is announced as 0 while its data stays in zc->linsysData[LINSYS_KKT]. Without a
// barrier state it is 1.
int32_t kktLinsysId(const ZV_context *zc) {
  return zc->barrierState != nullptr && zc->barrierState->linsysShared != 0 ? LINSYS_AUG : LINSYS_KKT;
}
