// The MA86 stand-in: the caller's order, factorisation and solves by the MA57
// engine. Outcomes in info.flag.
#include "platform/hsl/ma86.h"

#include <new>
#include <vector>

#include "platform/hsl/hsl_common.h"
#include "platform/hsl/ma57_engine.h"
#include "platform/platform_alloc.h"

namespace {

// Serves both as the preset and as the replacement when a caller passes a nemin of zero or less.
constexpr int kDefaultNemin = 32;

// The object behind the opaque keep handle. Analysis and factors share this one engine, so
// factorising again replaces what later solves use.
struct Keep {
  Ma57Engine engine;
};

void clearInfo(ma86_info_d *info) { *info = ma86_info_d{}; }

// A static_ of zero or less becomes 0.0, which leaves static pivoting off. Analyse and factor each
// translate the control they are given, so settings may differ between the two calls.
EngineControls engineControls(const ma86_control_d *control) {
  EngineControls ctl;
  ctl.u = control->u;
  ctl.small = control->small;
  ctl.staticPivot = control->static_ > 0.0 ? control->static_ : 0.0;
  ctl.nemin = control->nemin > 0 ? control->nemin : kDefaultNemin;
  ctl.scaling = control->scaling > 0;
  return ctl;
}

// The findings stay in the engine after the analysis, so a later factorisation can repeat the
// warning.
int inputFlag(const Ma57Engine &e) {
  return e.hadOutOfRange() || e.hadDuplicates() ? MA86_WARNING_INPUT : MA86_SUCCESS;
}

}  // namespace

void ma86_default_control_d(ma86_control_d *control) {
  *control = ma86_control_d{};
  control->f_arrays = 0;
  control->diagnostics_level = 0;
  control->nemin = kDefaultNemin;
  control->scaling = 0;
  control->u = 0.01;
  control->small = 1e-20;
  control->static_ = 0.0;
}

void ma86_analyse_d(int n, const int *ptr, const int *row, int *order, void **keep,
                    const ma86_control_d *control, ma86_info_d *info) {
  clearInfo(info);
  // Runs before the argument checks: a reused handle does not leak its old analysis, but a call
  // that then fails has already dropped it.
  ma86_finalise_d(keep, control);
  if (n < 1 || ptr == nullptr || row == nullptr || order == nullptr) {
    info->flag = MA86_ERROR_N;
    return;
  }
  const int base = control->f_arrays == 1 ? 1 : 0;
  std::vector<int32_t> position;
  if (!sizeArray(position, static_cast<size_t>(n))) {
    info->flag = MA86_ERROR_ALLOCATION;
    return;
  }
  // The engine wants positions counted from 0 whatever the caller's base: with base 1, order {2,
  // 3, 1} becomes {1, 2, 0}.
  const HslOrderStatus given = givenPositions(n, order, base, position.data());
  if (given != HslOrderStatus::Ok) {
    info->flag = given == HslOrderStatus::OutOfMemory ? MA86_ERROR_ALLOCATION : MA86_ERROR_ORDER;
    return;
  }
  auto *k = allocationShouldFail() ? nullptr : new (std::nothrow) Keep();
  if (k == nullptr) {
    info->flag = MA86_ERROR_ALLOCATION;
    return;
  }
  EngineReport rep;
  const EngineStatus st =
      k->engine.analyse(n, ptr, row, base, position.data(), engineControls(control), &rep);
  if (st != EngineStatus::Ok) {
    // The handle reaches *keep only after success, so until then the engine must be deleted here.
    delete k;
    info->flag = st == EngineStatus::OutOfMemory  ? MA86_ERROR_ALLOCATION
                 : st == EngineStatus::BadPattern ? MA86_ERROR_N
                                                  : MA86_ERROR_INTERNAL;
    return;
  }
  *keep = k;
  info->flag = inputFlag(k->engine);
  copyAnalyseReport(rep, n, info);
}

// Pattern and order are taken from the analysis, and ptr, row, order and scale are ignored. The
// values must therefore follow the entry order of the row array that was analysed.
void ma86_factor_d(int n, const int * /*ptr*/, const int * /*row*/, const double *val,
                   const int * /*order*/, void **keep, const ma86_control_d *control,
                   ma86_info_d *info, const double * /*scale*/) {
  clearInfo(info);
  auto *k = keep ? static_cast<Keep *>(*keep) : nullptr;
  if (k == nullptr || val == nullptr || n != k->engine.n) {
    info->flag = MA86_ERROR_CALL_ORDER;
    return;
  }
  EngineReport rep;
  const EngineStatus st = k->engine.factorise(val, engineControls(control), &rep);
  if (st != EngineStatus::Ok) {
    info->flag = st == EngineStatus::OutOfMemory ? MA86_ERROR_ALLOCATION : MA86_ERROR_INTERNAL;
    return;
  }
  copyFactorReport(rep, info);
  // One warning is reported, the gravest first: with n = 5, rank 4 and two perturbed pivots the
  // flag is MA86_WARNING_SINGULAR, and num_perturbed need not be zero.
  info->flag = rep.rank < n           ? MA86_WARNING_SINGULAR
               : rep.perturbed > 0    ? MA86_WARNING_PERTURBED
                                      : inputFlag(k->engine);
}

void ma86_solve_d(int job, int nrhs, int ldx, double *x, const int * /*order*/, void **keep,
                  const ma86_control_d * /*control*/, ma86_info_d *info) {
  clearInfo(info);
  if (job != 0) {
    info->flag = MA86_ERROR_JOB;
    return;
  }
  auto *k = keep ? static_cast<const Keep *>(*keep) : nullptr;
  // A handle that was analysed but not factorised is turned away here as a call out of order.
  if (k == nullptr || !k->engine.factored || x == nullptr) {
    info->flag = MA86_ERROR_CALL_ORDER;
    return;
  }
  const EngineStatus st = k->engine.solve(nrhs, x, ldx);
  info->flag = st == EngineStatus::Ok            ? MA86_SUCCESS
               : st == EngineStatus::OutOfMemory ? MA86_ERROR_ALLOCATION
                                                 : MA86_ERROR_N;
}

void ma86_finalise_d(void **keep, const ma86_control_d * /*control*/) {
  releaseBlock<Keep>(keep);
}
