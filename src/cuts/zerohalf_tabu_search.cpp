// The tabu search loop: one visit record and one move per iteration, and a
// restart from a new starting row when no row may move or when the search
// has neither found a cut nor restarted for more than m iterations.
#include "cuts/zerohalf_tabu_search.h"

namespace {

constexpr int32_t kStartPeriod = 3;

void restart(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp, ZEROHALFtabu *tabu) {
  ZEROHALFtabuParameters &par = tabu->parameters;
  par.lastRestart = par.iteration;
  par.lastChange = par.iteration;
  par.period = kStartPeriod;
  ZEROHALFtabuClearVisits(&tabu->visits);
  ZEROHALFtabuChooseStart(ctx, system, ilp, tabu);
}

}  // namespace

ZEROHALFtabuStats ZEROHALFtabuSearch(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                                     ZEROHALFcutList *list) {
  ZEROHALFtabuStats stats{0, 0};
  const int32_t m = system.rows;
  if (m <= 0) return stats;
  ZEROHALFtabu tabu;
  ZEROHALFtabuStart(ctx, system, ilp, &tabu);
  ZEROHALFtabuParameters &par = tabu.parameters;
  do {
    ZEROHALFtabuRecordVisit(ctx, m, par.iteration, &tabu.visits, tabu.state, &par.period, &par.lastChange,
                            par.decreaseInterval);
    const int stuck = ZEROHALFtabuMove(ctx, list, system, ilp, &tabu);
    par.iteration += 1;
    stats.iterations += 1;
    if (stuck != 0 ||
        (par.iteration - par.lastCut > par.restartThreshold && par.iteration - par.lastRestart > par.restartThreshold)) {
      restart(ctx, system, ilp, &tabu);
      stats.restarts += 1;
    }
  } while (list->count < kZhMaxCuts && par.iteration < kZhTabuIterations);
  return stats;
}
