#include "solve/solve_release.h"

#include "lp/clp_release.h"
#include "options/debug_options.h"
#include "output/csv_stats.h"
#include "output/json_report.h"
#include "output/message.h"
#include "solve/option_consistency_steps.h"

void freeSolveWork(ZV_context *zc) {
  freeClpHandle(&zc->clpHandle);
  freeQuasiNewtonMemory(zc);
  jsonReportRelease(zc);
  releaseDebugOptions(zc);
  closeCsvFile(zc);
  closeLogFile(zc);
}
