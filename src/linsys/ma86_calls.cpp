// MA86 calls of the barrier systems. The order comes from MC68 (minimum
// degree or nested dissection); when MC68 fails the identity order is
// analysed instead. Ordering best keeps the analysis with fewer forecast
// flops, never a failed one over a successful one.
#include "linsys/ma86_calls.h"

#include <cstring>

#include "context/alloc.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/ordering_trial.h"
#include "zorvan.h"

namespace {

void orderAndAnalyse(ZV_context *zc, LinsysData *sys, int ordering, int32_t *order, void **keep,
                     ma86_info_d *info) {
  mc68_info_i mc68{};
  mc68_order_i(ordering, sys->dim, sys->rowStart32, sys->colIndex, order, &sys->mc68Control, &mc68);
  if (mc68.flag < 0) {
    debugLog(zc, "Failure during ordering with info.flag = %i", mc68.flag);
    for (int32_t i = 0; i < sys->dim; ++i) order[i] = i + 1;
  }
  ma86_analyse_d(sys->dim, sys->rowStart32, sys->colIndex, order, keep, &sys->ma86Control, info);
}

void orderingTrials(ZV_context *zc, LinsysData *sys) {
  int32_t *trialOrder = nullptr;
  allocInts(zc, &trialOrder, static_cast<uint64_t>(sys->dim));
  ma86_finalise_d(&sys->hslKeep, &sys->ma86Control);
  void *keep[2] = {nullptr, nullptr};
  ma86_info_d info[2] = {};
  int32_t *order[2] = {sys->order, trialOrder};
  const int ordering[2] = {MC68_ORDER_AMD, MC68_ORDER_METIS};
  for (int t = 0; t < 2; ++t) orderAndAnalyse(zc, sys, ordering[t], order[t], &keep[t], &info[t]);
  const int chosen = chosenOrderingTrial(info[0].flag < 0, info[1].flag < 0, info[0].num_flops < info[1].num_flops);
  sys->hslKeep = keep[chosen];
  sys->ma86Info = info[chosen];
  sys->mc68Ordering = ordering[chosen];
  if (chosen == 1) std::memcpy(sys->order, trialOrder, sizeof(int32_t) * static_cast<size_t>(sys->dim));
  ma86_finalise_d(&keep[1 - chosen], &sys->ma86Control);
  freeInts(&trialOrder);
}

void endOnNoMemory(ZV_context *zc, int flag) {
  if (flag == MA86_ERROR_ALLOCATION) reportOutOfMemory(zc);
}

}  // namespace

void setMa86Controls(ZV_context *zc, LinsysData *sys) {
  const SolverOptions &o = zc->options;
  ma86_default_control_d(&sys->ma86Control);
  ma86_control_d &c = sys->ma86Control;
  c.f_arrays = 1;
  c.diagnostics_level = -1;
  c.u = o.linsolver_pivottol;
  if (o.linsolver_nodeamalg > 0) c.nemin = o.linsolver_nodeamalg;
  c.scaling = o.linsolver_scaling == ZV_LINSOLVER_SCALING_ALWAYS ? 1 : 0;
  mc68_default_control_i(&sys->mc68Control);
  sys->mc68Control.f_array_in = sys->mc68Control.f_array_out = 1;
  sys->mc68Ordering = o.linsolver_ordering == ZV_LINSOLVER_ORDERING_AMD ? MC68_ORDER_AMD : MC68_ORDER_METIS;
  sys->ma86Info = ma86_info_d{};
}

int64_t analyseMa86(ZV_context *zc, LinsysData *sys) {
  narrowRowStarts(sys);
  if (zc->options.linsolver_ordering == ZV_LINSOLVER_ORDERING_BEST) {
    orderingTrials(zc, sys);
  } else {
    ma86_finalise_d(&sys->hslKeep, &sys->ma86Control);
    orderAndAnalyse(zc, sys, sys->mc68Ordering, sys->order, &sys->hslKeep, &sys->ma86Info);
  }
  if (sys->ma86Info.flag < 0) debugLine(zc, "Failure during analyse with info.flag = %i", sys->ma86Info.flag);
  endOnNoMemory(zc, sys->ma86Info.flag);
  return sys->ma86Info.flag;
}

void factoriseMa86(ZV_context *zc, LinsysData *sys) {
  ma86_factor_d(sys->dim, sys->rowStart32, sys->colIndex, sys->values, sys->order, &sys->hslKeep, &sys->ma86Control,
                &sys->ma86Info, nullptr);
  if (sys->ma86Info.flag >= 0) return;
  debugLog(zc, "Failure during factor with info.flag = %i", sys->ma86Info.flag);
  endOnNoMemory(zc, sys->ma86Info.flag);
}

void solveMa86(ZV_context *zc, LinsysData *sys, double *v) {
  ma86_info_d info{};
  ma86_solve_d(0, 1, sys->dim, v, sys->order, &sys->hslKeep, &sys->ma86Control, &info);
  if (info.flag < 0) reportHslSolveFailure(zc, info.flag);
}

void releaseMa86(LinsysData *sys) {
  if (sys->hslKeep != nullptr) ma86_finalise_d(&sys->hslKeep, &sys->ma86Control);
}
