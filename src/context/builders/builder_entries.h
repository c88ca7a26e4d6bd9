// Builders that internal callers also run while they hold the context mutex
// (the whole-model loaders): each makes the exported call's checks and work
// and reports under its exported name; `locking` says whether it takes the
// mutex itself.
#pragma once

#include <cstdint>

#include "context/api_call.h"

int addVariables(ZV_context *zc, int nV, int *indexVars, Locking locking);
int addConstraints(ZV_context *zc, int nC, int *indexCons, Locking locking);

// ZV_set_var_lobnds_all / ZV_set_var_upbnds_all and the constraint ones.
int setAllVarBounds(ZV_context *zc, bool upper, const double *values, Locking locking);
int setAllConBounds(ZV_context *zc, bool upper, const double *values, Locking locking);

int setAllVarTypes(ZV_context *zc, const int *xTypes, Locking locking);

// ZV_set_var_names / ZV_set_con_names (the list forms).
int setVarNames(ZV_context *zc, int count, const int *indices, const char *const *names, Locking locking);
int setConNames(ZV_context *zc, int count, const int *indices, const char *const *names, Locking locking);

int setObjGoal(ZV_context *zc, int objGoal, Locking locking);
int addObjConstant(ZV_context *zc, double constant, Locking locking);

int addObjLinearStruct(ZV_context *zc, int nnz, const int *indexVars, const double *coefs, Locking locking);
int addConLinearStruct(ZV_context *zc, int64_t nnz, const int *indexCons, const int *indexVars,
                       const double *coefs, Locking locking);
int addObjQuadraticStruct(ZV_context *zc, int64_t nnz, const int *indexVars1, const int *indexVars2,
                          const double *coefs, Locking locking);
int addConQuadraticStruct(ZV_context *zc, int64_t nnz, const int *indexCons, const int *indexVars1,
                          const int *indexVars2, const double *coefs, Locking locking);
