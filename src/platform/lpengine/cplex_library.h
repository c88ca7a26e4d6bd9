// The CPLEX callable library (64-bit-index entry points) as this system
// calls it: our own declarations of the entry points it resolves, the two
// environments and problems of the active-set method, and the loader.
#pragma once

#include <cstdint>

#include "context/context.h"

namespace cplex {
using Env = void *;
using Prob = void *;
using CloseCplex = int (*)(Env *env);
using FreeProb = int (*)(Env env, Prob *lp);
using OpenCplex = Env (*)(int *status);
using GetErrorString = const char *(*)(Env env, int code, char *buffer);
using CreateProb = Prob (*)(Env env, int *status, const char *name);
using SetIntParam = int (*)(Env env, int which, int64_t value);
using SetDblParam = int (*)(Env env, int which, double value);
using LpOpt = int (*)(Env env, Prob lp);
using Solution = int (*)(Env env, Prob lp, int *status, double *obj, double *x, double *pi, double *slack,
                         double *dj);
using GetItCnt = int64_t (*)(Env env, Prob lp);
using GetBase = int (*)(Env env, Prob lp, int *colStatus, int *rowStatus);
using GetStat = int (*)(Env env, Prob lp);
using CopyLp = int (*)(Env env, Prob lp, int ncols, int nrows, int objSense, const double *obj, const double *rhs,
                       const char *sense, const int64_t *colStart, const int *colCount, const int *rowIndex,
                       const double *values, const double *lower, const double *upper, const double *range);
using ChgCoefList = int (*)(Env env, Prob lp, int64_t count, const int *rows, const int *cols, const double *values);
using ChgObj = int (*)(Env env, Prob lp, int count, const int *indices, const double *values);
using ChgRhs = int (*)(Env env, Prob lp, int count, const int *indices, const double *values);
using ChgBds = int (*)(Env env, Prob lp, int count, const int *indices, const char *which, const double *bounds);
using GetX = int (*)(Env env, Prob lp, double *x, int begin, int end);
using DelSetCols = int (*)(Env env, Prob lp, int *deleteFlags);
}  // namespace cplex

// Parameters this system sets.
enum CplexParam : int {
  CPLEX_PARAM_DATACHECK = 1056,
  CPLEX_PARAM_PRESOLVE = 1030,
  CPLEX_PARAM_ITLIMIT = 1020,
  CPLEX_PARAM_LPMETHOD = 1062,
  CPLEX_PARAM_FEASTOL = 1016,
  CPLEX_PARAM_OPTTOL = 1014,
};

// Entry points in the order they are resolved, then the objects.
struct CplexLibrary {
  cplex::CloseCplex closeCplex;
  cplex::FreeProb freeProb;
  cplex::OpenCplex openCplex;
  cplex::GetErrorString getErrorString;
  cplex::CreateProb createProb;
  cplex::SetIntParam setIntParam;
  cplex::SetDblParam setDblParam;
  cplex::LpOpt lpOpt;
  cplex::Solution solution;
  cplex::GetItCnt getItCnt;
  cplex::GetBase getBase;
  cplex::GetStat getStat;
  cplex::CopyLp copyLp;
  cplex::ChgCoefList chgCoefList;
  cplex::ChgObj chgObj;
  cplex::ChgRhs chgRhs;
  cplex::ChgBds chgBds;
  cplex::GetX getX;
  cplex::DelSetCols delSetCols;
  void *handle;
  // The LP subproblem's environment and problem, then the multiplier LP's.
  cplex::Env env, env2;
  cplex::Prob lp, lp2;
  // The shape of the LP the first problem holds (lpLoaded 0: none).
  int32_t lpLoaded, lpCols, lpRows;
};

// The library in zc->cplexSlot, loaded once per context: nothing to do when
// it is there; a missing library or entry point prints the loader's text and
// raises ZvFatalError{-501}.
CplexLibrary *loadCplexLibrary(ZV_context *zc);
// Opens the two environments and problems ("cplexlp", "cplexlp2"); 0 when
// one cannot be made. Frees and closes them (safe when none exist).
int createCplexProblems(ZV_context *zc);
void freeCplexProblems(ZV_context *zc);
// Closes the library of a context going away.
void closeCplexLibrary(ZV_context *zc);
