#include "solve/solve_release.h"

#include <cjson/cJSON.h>

#include <cstdio>

#include "context/alloc.h"
#include "context/item_arrays.h"
#include "lp/clp_release.h"
#include "output/message.h"


void freeSolveWork(ZV_context *zc) {
  freeClpHandle(&zc->clpHandle);
  if (zc->jsonReport != nullptr) {
    cJSON_Delete(static_cast<cJSON *>(zc->jsonReport));
    zc->jsonReport = nullptr;
  }
  if (zc->csvFile != nullptr) {
    std::fclose(zc->csvFile);
    zc->csvFile = nullptr;
  }
  closeLogFile(zc);
}

void freeNames(ZV_context *zc) {
  freeChars(&zc->objName);
  freeNameList(&zc->app_xNames, zc->app_n);
  freeNameList(&zc->app_cNames, zc->app_m);
}
