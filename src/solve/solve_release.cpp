#include "solve/solve_release.h"

#include "lp/clp_release.h"
#include "output/csv_stats.h"
#include "output/json_report.h"
#include "output/message.h"

void freeSolveWork(ZV_context *zc) {
  freeClpHandle(&zc->clpHandle);
  jsonReportRelease(zc);
  closeCsvFile(zc);
  closeLogFile(zc);
}
