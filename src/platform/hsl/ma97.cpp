// The MA97 stand-in: orderings from the fill-ordering module (or MA57's own),
// factorisation and solves by the MA57 engine. Outcomes in info.flag.
#include "platform/hsl/ma97.h"

#include <new>

#include "platform/hsl/hsl_common.h"
#include "platform/hsl/ma57_engine.h"
#include "platform/platform_alloc.h"

namespace {

// The codes 2 and 4 are not accepted. 3 and 5 lead to the same nested dissection.
constexpr int kOrderGiven = 0, kOrderAmd = 1, kOrderMetis = 3, kOrderAuto = 5,
              kOrderOwn = 6;
constexpr int kDefaultNemin = 8;

// The object behind akeep. Its engine also holds the numeric factors, so releasing akeep ends
// solves as well.
struct Analysis {
  Ma57Engine engine;
  int base = 1;
};

// The object behind fkeep holds no numbers, just a link to the analysis whose engine has the
// factors. Factorising again through the same akeep changes the factors for each fkeep tied to it.
struct Factors {
  const Analysis *owner = nullptr;
};

void clearInfo(ma97_info_d *info) { *info = ma97_info_d{}; }

// The two warnings are 1 and 2, so their sum tells them apart: 3 means that both were met.
int inputFlag(const Ma57Engine &e) {
  return (e.hadOutOfRange() ? MA97_WARNING_OUT_OF_RANGE : 0) +
         (e.hadDuplicates() ? MA97_WARNING_DUPLICATES : 0);
}

// The analysis reads only nemin and scaling; the factorisation all four.
EngineControls engineControls(const ma97_control_d *control) {
  // staticPivot keeps its default of 0.0, since this interface has no control for it.
  EngineControls ctl;
  ctl.u = control->u;
  ctl.small = control->small;
  ctl.nemin = control->nemin > 0 ? control->nemin : kDefaultNemin;
  ctl.scaling = control->scaling > 0;
  return ctl;
}

// AnalysisFailed falls to the default branch and becomes MA97_ERROR_INTERNAL.
int analysisFlag(EngineStatus st) {
  switch (st) {
    case EngineStatus::Ok: return MA97_SUCCESS;
    case EngineStatus::OutOfMemory: return MA97_ERROR_ALLOCATION;
    case EngineStatus::BadPattern: return MA97_ERROR_N;
    default: return MA97_ERROR_INTERNAL;
  }
}

}  // namespace

void ma97_default_control_d(ma97_control_d *control) {
  *control = ma97_control_d{};
  control->f_arrays = 0;
  control->print_level = 0;
  control->nemin = kDefaultNemin;
  control->ordering = kOrderAuto;
  control->scaling = 0;
  control->solve_blas3 = 0;
  control->u = 0.01;
  control->small = 1e-20;
}

// The check and val arguments are ignored. The order array is read only for ordering 0, but is
// written after every successful analysis, so it must have room for n entries in either case.
void ma97_analyse_d(int /*check*/, int n, const int *ptr, const int *row, const double * /*val*/,
                    void **akeep, const ma97_control_d *control, ma97_info_d *info, int *order) {
  clearInfo(info);
  // The old analysis goes before any check, so after an error the handle does not refer to an
  // earlier matrix.
  ma97_free_akeep_d(akeep);
  const int base = control->f_arrays == 1 ? 1 : 0;
  const int ord = control->ordering;
  if (ord != kOrderGiven && ord != kOrderAmd && ord != kOrderMetis && ord != kOrderAuto &&
      ord != kOrderOwn) {
    info->flag = MA97_ERROR_CONTROL;
    return;
  }
  if (n < 1 || ptr == nullptr || row == nullptr || order == nullptr) {
    info->flag = MA97_ERROR_N;
    return;
  }
  std::vector<int32_t> position;
  if (!sizeArray(position, n)) {
    info->flag = MA97_ERROR_ALLOCATION;
    return;
  }
  // Ordering 6 leaves position unfilled at this point, because the engine is then passed null and
  // chooses the order itself. Ordering 1 asks for minimum degree, 3 and 5 for nested dissection.
  const HslOrderStatus ordered =
      ord == kOrderGiven  ? givenPositions(n, order, base, position.data())
      : ord == kOrderOwn  ? HslOrderStatus::Ok
                          : fillPositions(n, ptr, row, base,
                                          ord == kOrderAmd ? FillOrdering::MinimumDegree
                                                           : FillOrdering::NestedDissection,
                                          position.data());
  if (ordered != HslOrderStatus::Ok) {
    info->flag = ordered == HslOrderStatus::NotPermutation ? MA97_ERROR_ORDER
               : ordered == HslOrderStatus::OutOfMemory    ? MA97_ERROR_ALLOCATION
                                                           : MA97_ERROR_INTERNAL;
    return;
  }
  auto *a = allocationShouldFail() ? nullptr : new (std::nothrow) Analysis();
  if (a == nullptr) {
    info->flag = MA97_ERROR_ALLOCATION;
    return;
  }
  a->base = base;
  EngineReport rep;
  const EngineStatus st = a->engine.analyse(n, ptr, row, base,
                                            ord == kOrderOwn ? nullptr : position.data(),
                                            engineControls(control), &rep);
  info->flag = analysisFlag(st);
  if (st != EngineStatus::Ok) {
    // *akeep has not been set yet, so this is the last chance to free the object.
    delete a;
    return;
  }
  *akeep = a;
  // The order is read back from the engine for all orderings, since with ordering 6 nobody else
  // knows it. The positions count from 0: {2, 0, 1} with base 1 is returned as {3, 1, 2}.
  a->engine.positions(position.data());
  for (int v = 0; v < n; ++v) order[v] = position[v] + base;
  info->flag = inputFlag(a->engine);
  copyAnalyseReport(rep, n, info);
}

void ma97_factor_d(int matrix_type, const int * /*ptr*/, const int * /*row*/, const double *val,
                   void **akeep, void **fkeep, const ma97_control_d *control, ma97_info_d *info,
                   double * /*scale*/) {
  clearInfo(info);
  // Only the real symmetric indefinite type is accepted; other types end here before the handles
  // are looked at.
  if (matrix_type != MA97_MATRIX_REAL_SYM_INDEF) {
    info->flag = MA97_ERROR_CONTROL;
    return;
  }
  auto *a = akeep ? static_cast<Analysis *>(*akeep) : nullptr;
  if (a == nullptr || fkeep == nullptr || val == nullptr) {
    info->flag = MA97_ERROR_CALL_ORDER;
    return;
  }
  // An existing fkeep is reused, so repeated factorisations allocate it once. If the engine fails
  // further down, the object stays with the caller, who still has to release it.
  if (*fkeep == nullptr) {
    *fkeep = allocationShouldFail() ? nullptr : new (std::nothrow) Factors();
    if (*fkeep == nullptr) {
      info->flag = MA97_ERROR_ALLOCATION;
      return;
    }
  }
  auto *f = static_cast<Factors *>(*fkeep);
  // Tied again on each call, because a reused fkeep may come with a different akeep than last
  // time.
  f->owner = a;
  EngineReport rep;
  const EngineStatus st = a->engine.factorise(val, engineControls(control), &rep);
  if (st != EngineStatus::Ok) {
    info->flag = st == EngineStatus::OutOfMemory ? MA97_ERROR_ALLOCATION : MA97_ERROR_INTERNAL;
    return;
  }
  copyFactorReport(rep, info);
  info->maxfront = static_cast<int>(rep.maxFront);
  // The singular warning replaces the input warnings and is not added to them: rank 9 with n = 10
  // gives 7 even when duplicates were summed.
  info->flag = rep.rank < a->engine.n ? MA97_WARNING_SINGULAR : inputFlag(a->engine);
}

void ma97_solve_d(int job, int nrhs, double *x, int ldx, void **akeep, void **fkeep,
                  const ma97_control_d * /*control*/, ma97_info_d *info) {
  clearInfo(info);
  if (job != 0) {
    info->flag = MA97_ERROR_CONTROL;
    return;
  }
  auto *a = akeep ? static_cast<const Analysis *>(*akeep) : nullptr;
  auto *f = fkeep ? static_cast<const Factors *>(*fkeep) : nullptr;
  // The owner test rejects an fkeep made with another akeep, and factored rejects an engine that
  // has no usable factors.
  if (a == nullptr || f == nullptr || f->owner != a || !a->engine.factored || x == nullptr) {
    info->flag = MA97_ERROR_CALL_ORDER;
    return;
  }
  const EngineStatus st = a->engine.solve(nrhs, x, ldx);
  info->flag = st == EngineStatus::Ok            ? MA97_SUCCESS
               : st == EngineStatus::OutOfMemory ? MA97_ERROR_ALLOCATION
                                                 : MA97_ERROR_N;
}

void ma97_free_akeep_d(void **akeep) { releaseBlock<Analysis>(akeep); }

void ma97_free_fkeep_d(void **fkeep) { releaseBlock<Factors>(fkeep); }

// The factors go first because their owner points into the analysis, so no link to a freed object
// is left behind.
void ma97_finalise_d(void **akeep, void **fkeep) {
  ma97_free_fkeep_d(fkeep);
  ma97_free_akeep_d(akeep);
}
