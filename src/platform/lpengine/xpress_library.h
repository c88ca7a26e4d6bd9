// The Xpress optimiser library as this system calls it: our own
// declarations of the entry points it resolves, the two problems of the
// active-set method, a clone's copy, and the loader.
#pragma once

#include <cstdint>

#include "context/context.h"

namespace xpress {
using Prob = void *;
using LoadLp64 = int (*)(Prob p, const char *name, int ncols, int nrows, const char *rowType, const double *rhs,
                         const double *range, const double *obj, const int64_t *colStart, const int *colCount,
                         const int *rowIndex, const double *values, const double *lower, const double *upper);
using LoadQp64 = int (*)(Prob p, const char *name, int ncols, int nrows, const char *rowType, const double *rhs,
                         const double *range, const double *obj, const int64_t *colStart, const int *colCount,
                         const int *rowIndex, const double *values, const double *lower, const double *upper,
                         int64_t nq, const int *qcol1, const int *qcol2, const double *qvalues);
using ChgMCoef64 = int (*)(Prob p, int64_t count, const int *rows, const int *cols, const double *values);
using SetIntControl64 = int (*)(Prob p, int control, int64_t value);
using GetIntAttrib64 = int (*)(Prob p, int attribute, int64_t *value);
using ChgMQObj64 = int (*)(Prob p, int64_t count, const int *col1, const int *col2, const double *values);
using CreateProb = int (*)(Prob *p);
using DestroyProb = int (*)(Prob p);
using Init = int (*)(const char *path);
using Free = int (*)();
using CopyProb = int (*)(Prob dest, Prob src, const char *name);
using CopyControls = int (*)(Prob dest, Prob src);
using LpOptimize = int (*)(Prob p, const char *flags);
using GetDblAttrib = int (*)(Prob p, int attribute, double *value);
using GetLpSol = int (*)(Prob p, double *x, double *slack, double *duals, double *dj);
using SetDblControl = int (*)(Prob p, int control, double value);
using SetCheckedMode = int (*)(int mode);
using GetBasis = int (*)(Prob p, int *rowStatus, int *colStatus);
using LoadBasis = int (*)(Prob p, const int *rowStatus, const int *colStatus);
using ChgObj = int (*)(Prob p, int count, const int *indices, const double *values);
using ChgBounds = int (*)(Prob p, int count, const int *indices, const char *which, const double *bounds);
using ChgRhs = int (*)(Prob p, int count, const int *indices, const double *values);
using ChgMCoef = int (*)(Prob p, int count, const int *rows, const int *cols, const double *values);
using GetQObj = int (*)(Prob p, int col1, int col2, double *value);
using DelCols = int (*)(Prob p, int count, const int *indices);
}  // namespace xpress

// Controls and attributes this system uses.
enum XpressCode : int {
  XPRS_CONTROL_OUTPUTLOG = 8035,
  XPRS_CONTROL_PRESOLVE = 8011,
  XPRS_CONTROL_DEFAULTALG = 8023,
  XPRS_CONTROL_ITERLIMIT = 8007,
  XPRS_CONTROL_MAXTIME = 8020,
  XPRS_CONTROL_FEASTOL = 7003,
  XPRS_CONTROL_OPTTOL = 7006,
  XPRS_ATTR_LPSTATUS = 1010,
  XPRS_ATTR_SIMPLEXITER = 1009,
  XPRS_ATTR_LPOBJVAL = 2001,
};

// Entry points in the order they are resolved, then the objects.
struct XpressLibrary {
  xpress::LoadLp64 loadLp64;
  xpress::LoadQp64 loadQp64;
  xpress::ChgMCoef64 chgMCoef64;
  xpress::SetIntControl64 setIntControl64;
  xpress::GetIntAttrib64 getIntAttrib64;
  xpress::ChgMQObj64 chgMQObj64;
  xpress::CreateProb createProb;
  xpress::DestroyProb destroyProb;
  xpress::Init init;
  xpress::Free free;
  xpress::CopyProb copyProb;
  xpress::CopyControls copyControls;
  xpress::LpOptimize lpOptimize;
  xpress::GetDblAttrib getDblAttrib;
  xpress::GetLpSol getLpSol;
  xpress::SetDblControl setDblControl;
  xpress::SetCheckedMode setCheckedMode;
  xpress::GetBasis getBasis;
  xpress::LoadBasis loadBasis;
  xpress::ChgObj chgObj;
  xpress::ChgBounds chgBounds;
  xpress::ChgRhs chgRhs;
  xpress::ChgMCoef chgMCoef;
  xpress::GetQObj getQObj;
  xpress::DelCols delCols;
  void *handle;
  int32_t initialised;  // XPRSinit called and not yet ended
  // The multiplier LP's problem (the LP subproblem's is zc->xpressProblem).
  xpress::Prob prob2;
  // The shape of the LP the first problem holds (lpLoaded 0: none).
  int32_t lpLoaded, lpCols, lpRows;
};

// The library in zc->xpressTable, loaded once per context: nothing to do
// when it is there; a missing library or entry point prints the loader's
// text and raises ZvFatalError{-501}.
XpressLibrary *loadXpressLibrary(ZV_context *zc);
// Initialises the library and creates the two problems; 0 when one cannot
// be made. Destroys them and ends the library (safe when none exist).
int createXpressProblems(ZV_context *zc);
void freeXpressProblems(ZV_context *zc);
// A clone's own copy of the parent's LP problem and its controls.
void copyXpressProblem(ZV_context *clone, const ZV_context *parent);
void closeXpressLibrary(ZV_context *zc);
