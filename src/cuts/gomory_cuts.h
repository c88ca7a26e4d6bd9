// Gomory mixed-integer cuts of a node relaxation: from the simplex tableau
// of the LP the active-set layer solved with Clp, or from the factorised
// barrier KKT system of a direct interior-point solve. The derivations run
// inside the relaxation's context and store dense cuts over the application
// variables there (gomoryRows, gomoryRhs, numGomoryCuts; row . x <= rhs);
// CUTSaddStoredGomory later moves them into a pool.
#pragma once

#include <cmath>
#include <cstdint>

#include "context/context.h"
#include "cuts/pool.h"

struct ClpHandle;

// A value more than this far from both neighbouring integers is fractional.
constexpr double kGomoryFractionalMargin = 0.01;
inline bool CUTSfractional(double v) {
  return v - std::floor(v) > kGomoryFractionalMargin && std::ceil(v) - v > kGomoryFractionalMargin;
}

// The LP a tableau derivation reads: the model Clp holds after the solve
// (column-ordered matrix with starts and lengths, row bounds, primal
// solution) and its status. Columns beyond the presolved variables are the
// LP's own (continuous, left out of the stored cut).
struct CUTSgomoryLp {
  ClpHandle *handle = nullptr;
  int32_t ncols = 0, nrows = 0;
  const int *starts = nullptr, *lengths = nullptr, *rowIndex = nullptr;
  const double *values = nullptr;
  const double *colLower = nullptr, *colUpper = nullptr;
  const double *rowLower = nullptr, *rowUpper = nullptr;
  const double *primal = nullptr;
  int32_t status = -1;  // Clp's problem status, 0 optimal
};

// ---- Tableau rows ----
// Derives a cut from each LP row whose basic variable is an integer
// presolved variable with a fractional value: 0 when the derivation ran
// (zero or more cuts stored), -1 when there is nothing to derive (scaling
// active, no fractional integer variable), 2 when it cannot run (the
// presolved problem is no LP, an outside LP engine, no optimal solve with a
// kept factorisation, an LP whose columns do not start with the presolved
// variables).
int CUTSaddGomory(ZV_context *ctx);
// The same on a given LP (CUTSaddGomory passes the context's Clp model).
int CUTSaddGomoryOnLp(ZV_context *ctx, const CUTSgomoryLp &lp);
// The cut of one tableau row (lp.ncols column entries, then lp.nrows slack
// entries; slack i is activity minus the row's lower bound) with value beta:
// cut over the LP columns and rhs, the slacks substituted. colTypes holds 1
// for an integer column. 0, or 1 on failure (a column without a finite bound
// on a side, a slack of a row without a finite lower bound, no integer column).
int CUTSgomoryFromRow(ZV_context *ctx, const CUTSgomoryLp &lp, const double row[], const int32_t colTypes[],
                      double beta, double cut[], double *rhs);

// ---- Rounding shared by both derivations ----
// The Gomory mixed-integer cut of sum_j abar_j v_j = beta over count
// variables with bounds lo, up (finite inside +-bndrange) and integrality
// isInt (1 integer): each variable is shifted to its finite lower bound or
// complemented at its finite upper bound (integer ones at ceil(lo) and
// floor(up)), rounded (f0 the fraction of the shifted beta; integer
// g_j = -(min(f_j, f0) + floor(abar_j) f0), others g_j = -max(abar_j, 0);
// r = -ceil(beta) f0) and shifted back: g . v <= r. 0, or 1 when a variable
// with abar_j != 0 has no finite bound or no variable with abar_j != 0 is
// integer.
int CUTSgomoryRound(int64_t count, const double abar[], const double lo[], const double up[], const int32_t isInt[],
                    double beta, double bndrange, double g[], double *rhs);

// ---- The KKT factorisation ----
// Cuts from rows of the inverse of the barrier KKT system of the final
// iterate: -2 when it cannot run (cones, fixed variables, penalty or
// relaxed rows, a mismatch above 1000), -1 when there is nothing to derive,
// 0 when the candidate loop ran.
int CUTSaddGomoryKKT(ZV_context *ctx);
// True when the barrier problem holds the presolved variables and
// constraints only: no cones, fixed variables, penalty or relaxation
// variables (the derivations from the barrier point read its rows).
bool CUTSbarrierProblemPlain(const ZV_context *ctx);
// Marks the active barrier constraints (active[i] for presolved constraint
// i: 1 in mode 0; in mode 1, 1 for a linear constraint and 2 for another;
// else 0); in mode 0 the constraints it cannot decide go to ambiguous
// (presolved indices). Returns the number marked.
int32_t CUTSactiveConstraints(ZV_context *ctx, int32_t active[], int32_t ambiguous[], int32_t *numAmbiguous,
                              int32_t mode);

// ---- Stored cuts ----
// 1 to keep the dense cut row (n entries) with rhs at x, else 0; nz gets the
// number of coefficients above 2^-52 in magnitude. level >= 1 rejects a cut
// with a.x - rhs <= tol max(1, |rhs|); level >= 2 also one whose largest
// coefficient magnitude is at least 1e6 times its smallest; level >= 3 also
// one with n > 9 and more than 0.35 n coefficients.
int CUTSacceptStoredCut(int32_t n, const double row[], const double x[], int32_t *nz, int32_t level, double rhs,
                        double tol);
// Moves the Gomory cuts stored in sub that CUTSacceptStoredCut keeps at
// sub's point (level 3, sub's feastol_abs) into pool (scope global, family
// Gomory); counts the call and the cuts in ctx's Gomory record; sub's
// gomoryDone = 1.
void CUTSaddStoredGomory(ZV_context *ctx, ZV_context *sub, CUTSpool *pool);

// Moves the stored cuts (rows of sub's app_n coefficients) that
// CUTSacceptStoredCut keeps at sub's point (level 3, sub's feastol_abs) into
// pool as global cuts of the family, and counts the call and the cuts in
// ctx's record of the family; the number moved.
int32_t CUTSmoveStoredCuts(ZV_context *ctx, ZV_context *sub, CUTSpool *pool, int32_t family, const double *rows,
                           const double *rhs, int32_t numCuts);

// Integrality of the presolved variables (1 integer or binary): the saved
// types of a relaxed node (app_xTypeSaved), else the model's types, mapped
// through the presolve; types holds pre_n entries.
void CUTSpresolvedIntegrality(const ZV_context *ctx, int32_t types[]);
// Sets every coefficient c of the presolved cut (pre_n entries) with
// 2^-52 < |c| < 1e-8 to 0, moving c times the bound it rests on (lower for
// c > 0, upper for c < 0) into rhs; 1 at the first such coefficient whose
// variable lacks that bound (the ones before it are cleared), else 0.
int CUTSclearTinyCoefficients(ZV_context *ctx, double cut[], double *rhs);
// The presolved cut (pre_n entries) over the application variables (app_n
// entries; 0 for the variables presolve removed).
void CUTStoApplicationSpace(const ZV_context *ctx, const double cut[], double row[]);
// Room for count stored cuts of app_n coefficients in the given arrays of
// ctx (what they held before is released), none stored yet.
void CUTSallocStoredCuts(ZV_context *ctx, double **rows, double **rhs, int32_t *numCuts, int32_t count);
// Appends the presolved cut with rhs as the next stored cut.
void CUTSstoreCut(ZV_context *ctx, const double cut[], double rhs, double *rows, double *rhsArray,
                  int32_t *numCuts);
// True when the presolved problem is scaled (constraint factors or variable
// factors other than 1, or variable shifts).
bool CUTSscalingActive(const ZV_context *ctx);
