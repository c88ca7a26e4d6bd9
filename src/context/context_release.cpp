// Release of everything a context owns, in a fixed order: solve work and
// files, library handles, saved points, the presolved problem, the
// application problem and its per-item data, stored cuts, strings, platform
// buffers, and last the timers, the mutex and the block itself.
#include <cstdlib>
#include <initializer_list>

#include "context/alloc.h"
#include "context/item_arrays.h"
#include "context/lifecycle.h"
#include "cuts/knapsack_work.h"
#include "linalg/ata_plan.h"
#include "linalg/blas.h"
#include "linalg/sparse_gauss_newton.h"
#include "platform/mkl/mkl_service.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "presolve/presolve_release.h"
#include "solve/iterates.h"
#include "solve/solve_release.h"

namespace {

void freeEach(std::initializer_list<double **> arrays) {
  for (double **p : arrays) freeDoubles(p);
}
void freeEach(std::initializer_list<int32_t **> arrays) {
  for (int32_t **p : arrays) freeInts(p);
}
void freeEach(std::initializer_list<int64_t **> arrays) {
  for (int64_t **p : arrays) freeInt64s(p);
}
void freeEach(std::initializer_list<char **> texts) {
  for (char **p : texts) freeChars(p);
}
template <typename T>
void freeRecord(T **record) {
  void *block = *record;
  freeBytes(&block);
  *record = nullptr;
}

void freeSavedPoints(ZV_context *zc) {
  if (zc->app_savedPoints == nullptr) return;
  for (int32_t k = 0; k < zc->nSavedPoints; ++k) freeDoubles(&zc->app_savedPoints[k]);
  freeRecord(&zc->app_savedPoints);
  zc->nSavedPoints = 0;
}

void freeGuidePoints(ZV_context *zc) {
  if (zc->guidePoints == nullptr) return;
  for (int32_t k = 0; k < zc->nGuidePoints; ++k) freeDoubles(&zc->guidePoints[k]);
  freeRecord(&zc->guidePoints);
  zc->nGuidePoints = 0;
}

void freePresolvedProblem(ZV_context *zc) {
  freeEach({&zc->pre_x, &zc->pre_xLoBnds, &zc->pre_xUpBnds, &zc->pre_objGrad, &zc->pre_c,
            &zc->pre_cLoBnds, &zc->pre_cUpBnds, &zc->pre_jac, &zc->pre_l, &zc->pre_hess,
            &zc->pre_hvVector, &zc->pre_cScaleFactors, &zc->app_xLoPresolve, &zc->app_xUpPresolve,
            &zc->app_cLoPresolve, &zc->app_cUpPresolve, &zc->scaleFactors});
  freeEach({&zc->pre_cType, &zc->pre_jacIndexVars, &zc->pre_jacIndexCons, &zc->pre_hessIndexVars1,
            &zc->pre_hessIndexVars2, &zc->pre_xBoundKind, &zc->conType, &zc->pre_ccIndexList1,
            &zc->pre_ccIndexList2, &zc->hessEntryPair, &zc->app_xPresolveMap,
            &zc->app_cPresolveType, &zc->app_xPresolveRemoved,
            &zc->app_cPresolveIndex, &zc->pre_cCompanionRow, &zc->conConvexity});
  freeInt64s(&zc->ccHessPos);
  freePresolvedSetUp(zc);
  // The J^T J work of a least-squares model.
  freeDoubles(&zc->lsq_hess);
  freeEach({&zc->lsq_hessRowStarts, &zc->lsq_hessCols});
}

void freePresolveRecords(ZV_context *zc) {
  freePresolveData(zc, zc->presolveData);
  zc->presolveData = nullptr;
  freePresolveLinearTerms(&zc->presolveLinearTerms);
  if (zc->evalLinearRecord != nullptr) {
    freeLinearTerms(zc->evalLinearRecord);
    freeRecord(&zc->evalLinearRecord);
  }
}

// Every array of the application problem, whether or not a problem was loaded:
// a load that failed part-way may have left some behind. The model store's
// per-item arrays (bounds, values, patterns, types, tolerances, scalings,
// flags, residuals, the objective and item names) go with freeItemArrays.
void freeApplicationProblem(ZV_context *zc) {
  freeItemArrays(zc);
  freeDoubles(&zc->app_xMipIncumbent);
  freeEach({&zc->app_xBoundKind, &zc->app_cBoundKind, &zc->app_xLinearComputed, &zc->app_xMpecAux});
  freeEach({&zc->app_xLoOrig, &zc->app_xUpOrig});
}

void freePerItemData(ZV_context *zc) {
  freeEach({&zc->app_ccIndexList1, &zc->app_ccIndexList2});
  freeEach({&zc->app_xRelStepSizes, &zc->app_ccFeasTols, &zc->app_ccScaleFactors});
  freeNameList(&zc->app_ccNames, zc->app_ncc);
  freeEach({&zc->app_cBasisStatus, &zc->app_xBasisStatus});
}

void freeFinDiffWork(ZV_context *zc) {
  freeEach({&zc->fdLagValues, &zc->fdStepsUsed, &zc->fdSavedX, &zc->fdSavedLambda, &zc->fdErrBounds});
  DerivCheckState &dc = zc->derivCheck;
  freeEach({&dc.refC, &dc.refGrad, &dc.refJac});
}

// The Gomory and lift-and-project cuts a solve stored in the context, and
// the tree knapsack separator's work area.
void freeStoredCuts(ZV_context *zc) {
  freeEach({&zc->gomoryRows, &zc->gomoryRhs, &zc->liftProjectRows, &zc->liftProjectRhs});
  zc->numGomoryCuts = 0;
  zc->numLiftProjectCuts = 0;
  CUTSfreeTreeKnapsackWork(zc);
}

void freeKernelWork(ZV_context *zc) {
  for (int s = 0; s < 4; ++s) {
    freeEach({&zc->ma27IW[s], &zc->ma27IKEEP[s], &zc->ma27IW1[s]});
    freeDoubles(&zc->ma27A[s]);
  }
  freeRecord(&zc->cpuInfo);
  releaseAtaPlans(zc);
}

}  // namespace

void releaseContext(ZV_context *zc) {
  SolverOptions &o = zc->options;
  freeRecord(&zc->tunerOptionSets);
  freeSolveWork(zc);
  closeCplexLibrary(zc);
  closeXpressLibrary(zc);
  freeEach({&o.cplexlibname, &o.xpresslibname});
  closeBlasLibrary(&zc->blasTable);
  zc->blasSetUp = 0;
  freeEach({&o.blasoptionlib, &o.tuner_optionsfile});
  freeEach({&zc->savedX, &zc->savedLambda});
  freeIterateRecords(zc);
  freeFinDiffWork(zc);
  freePresolvedProblem(zc);
  releaseLeastSquaresWork(zc);
  freePresolveRecords(zc);
  freeApplicationProblem(zc);
  freeSavedPoints(zc);
  freeGuidePoints(zc);
  freePerItemData(zc);
  freeStoredCuts(zc);
  freeEach({&o.initptfile, &o.mip_initptfile, &o.out_jsonname, &o.debugoptionsname});
  freeKernelWork(zc);
  // A context made by ZV_new and freed by ZVL_free still owns its model.
  releaseModel(zc);
  if (zc->freeMklBuffers == 1) MKL_Free_Buffers();
  freeRecord(&zc->timers);
  freeEach({&o.outname, &o.outdir, &o.out_csvname});
  zc->magic = 0;
  pthread_mutex_unlock(&zc->apiMutex);
  pthread_mutex_destroy(&zc->apiMutex);
  std::free(zc);
}
