// MA97 calls of the barrier systems. Ordering best analyses with minimum
// degree and nested dissection and keeps the lower forecast flop count; a
// failed trial is never chosen over a successful one.
#include "linsys/ma97_calls.h"

#include "context/alloc.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/ordering_trial.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kOrderMinDegree = 1, kOrderNestedDissection = 3, kOrderParallelAuto = 5, kOrderSerialAuto = 6;

int orderingOf(const ZV_context *zc) {
  switch (zc->options.linsolver_ordering) {
    case ZV_LINSOLVER_ORDERING_AMD:
      return kOrderMinDegree;
    case ZV_LINSOLVER_ORDERING_METIS:
      return kOrderNestedDissection;
    case ZV_LINSOLVER_ORDERING_AUTO:
      return zc->threadsInUse > 1 ? kOrderParallelAuto : kOrderSerialAuto;
    default:
      return -1;  // best: the default, replaced by the trials
  }
}

void analyse(LinsysData *sys, void **akeep, ma97_control_d *control, ma97_info_d *info) {
  ma97_analyse_d(0, sys->dim, sys->rowStart32, sys->colIndex, sys->values, akeep, control, info, sys->order);
}

void orderingTrials(LinsysData *sys) {
  void *akeep[2] = {nullptr, nullptr};
  ma97_control_d control[2] = {sys->ma97Control, sys->ma97Control};
  ma97_info_d info[2] = {};
  const int ordering[2] = {kOrderMinDegree, kOrderNestedDissection};
  for (int t = 0; t < 2; ++t) {
    control[t].ordering = ordering[t];
    analyse(sys, &akeep[t], &control[t], &info[t]);
  }
  const int chosen = chosenOrderingTrial(info[0].flag < 0, info[1].flag < 0, info[0].num_flops < info[1].num_flops);
  ma97_finalise_d(&sys->hslKeep, &sys->ma97Fkeep);
  sys->hslKeep = akeep[chosen];
  sys->ma97Info = info[chosen];
  sys->ma97Control.ordering = ordering[chosen];
  ma97_free_akeep_d(&akeep[1 - chosen]);
}

}  // namespace

void setMa97Controls(ZV_context *zc, LinsysData *sys) {
  const SolverOptions &o = zc->options;
  ma97_default_control_d(&sys->ma97Control);
  ma97_control_d &c = sys->ma97Control;
  c.f_arrays = 1;
  c.solve_blas3 = 1;
  c.u = o.linsolver_pivottol;
  const int ordering = orderingOf(zc);
  if (ordering > 0) c.ordering = ordering;
  c.scaling = o.linsolver_scaling == ZV_LINSOLVER_SCALING_ALWAYS ? 1 : 0;
  if (o.linsolver_nodeamalg > 0) c.nemin = o.linsolver_nodeamalg;
  c.print_level = -1;
  sys->ma97Info = ma97_info_d{};
}

int64_t analyseMa97(ZV_context *zc, LinsysData *sys) {
  narrowRowStarts(sys);
  if (zc->options.linsolver_ordering == ZV_LINSOLVER_ORDERING_BEST) {
    orderingTrials(sys);
  } else {
    ma97_free_fkeep_d(&sys->ma97Fkeep);
    analyse(sys, &sys->hslKeep, &sys->ma97Control, &sys->ma97Info);
  }
  if (sys->ma97Info.flag < 0) debugLog(zc, "Failure during analyse with info.flag = %i", sys->ma97Info.flag);
  if (sys->ma97Info.flag == MA97_ERROR_ALLOCATION) reportOutOfMemory(zc);
  return sys->ma97Info.flag;
}

void factoriseMa97(ZV_context *zc, LinsysData *sys) {
  ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, sys->rowStart32, sys->colIndex, sys->values, &sys->hslKeep,
                &sys->ma97Fkeep, &sys->ma97Control, &sys->ma97Info, nullptr);
  if (sys->ma97Info.flag >= 0) return;
  debugLog(zc, "Failure during factor with info.flag = %i", sys->ma97Info.flag);
  if (sys->ma97Info.flag == MA97_ERROR_ALLOCATION) reportOutOfMemory(zc);
}

void solveMa97(ZV_context *zc, LinsysData *sys, double *v) {
  ma97_info_d info{};
  ma97_solve_d(0, 1, v, sys->dim, &sys->hslKeep, &sys->ma97Fkeep, &sys->ma97Control, &info);
  if (info.flag < 0) reportHslSolveFailure(zc, info.flag);
}

void releaseMa97(LinsysData *sys) {
  if (sys->hslKeep != nullptr || sys->ma97Fkeep != nullptr) ma97_finalise_d(&sys->hslKeep, &sys->ma97Fkeep);
}
