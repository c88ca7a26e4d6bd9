// What the CPLEX and Xpress paths of the LP subproblem share: engine
// settings, row senses, the engines' status and basis codes as the
// engine-neutral ones, and the failure of an engine call.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "lp/clp_lp_path.h"

// The feasibility tolerance the engines are given (before CPLEX's clamp).
double engineLpFeasTol(const ZV_context *zc);
// CPLEX's feasibility tolerance: engineLpFeasTol within [1e-9, 1e-4].
double cplexLpFeasTol(const ZV_context *zc);
// The Xpress time limit: -max(1, seconds left rounded), in int range.
int64_t xpressLpTimeLimit(const ZV_context *zc);

// 'E' for the first mEq rows, 'G' for the others.
void lpRowSenses(int32_t nrows, int32_t mEq, std::vector<char> &senses);
// Column lengths from the 64-bit column starts.
std::vector<int32_t> lpColumnLengths(int32_t ncols, const int64_t *starts);
// 0, 1, ..., count - 1.
void lpIndexRange(int32_t count, std::vector<int32_t> &indices);

enum EngineLpAlgorithm : int32_t { ENGINE_LP_PRIMAL, ENGINE_LP_DUAL, ENGINE_LP_BARRIER };
// act_lpalg: the default is primal when only the cost changed, else dual.
int32_t engineLpAlgorithm(const ZV_context *zc, int32_t loadMode);

// Engine statuses as LpEngineStatus; `isLp` marks a presolved problem that
// is an LP, on which an unbounded status sets *unboundedFound.
int32_t lpStatusFromCplex(int status, bool isLp, int32_t *unboundedFound);
int32_t lpStatusFromXpress(int status, bool isLp, int32_t *unboundedFound);
// Column codes (both engines) and row codes as LpBasisStatus.
int32_t lpColumnStatusFromEngine(int code);
int32_t lpRowStatusFromCplex(int code);
int32_t lpRowStatusFromXpress(int code);

// With debug = 1 and outlev > 0, one line on standard error.
void engineLpNote(const ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
// engineLpNote(zc, format, rc) when rc is not 0.
void engineLpCheck(const ZV_context *zc, int rc, const char *format);

struct CplexLibrary;
struct XpressLibrary;
// The iteration limit and the feasibility and optimality tolerances of a
// CPLEX environment or an Xpress problem.
void setCplexLimits(const ZV_context *zc, CplexLibrary *lib, void *env, int64_t iterations, double feasTol,
                    double optTol);
void setXpressLimits(const ZV_context *zc, XpressLibrary *lib, void *prob, int64_t iterations, double feasTol,
                     double optTol);
// Xpress without argument checking and output log, dual by default.
void setXpressQuiet(const ZV_context *zc, XpressLibrary *lib, void *prob);

// A failed load, edit, optimise or query: status 3, the model reloaded
// whole next time.
void engineLpCallFailed(ZV_context *zc, const LpEngineArgs &a);
