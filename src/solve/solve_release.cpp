#include "solve/solve_release.h"

#include "context/alloc.h"
#include "context/item_arrays.h"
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

void freeNames(ZV_context *zc) {
  freeChars(&zc->objName);
  freeNameList(&zc->app_xNames, zc->app_n);
  freeNameList(&zc->app_cNames, zc->app_m);
}
