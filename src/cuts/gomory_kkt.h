// The steps of the Gomory derivation from the barrier KKT factorisation:
// the basis the active constraints define, the solves that give a row of
// the inverse, the dense correction that forces chosen solution entries to
// zero, the pivot walk that releases dependent active constraints, and the
// cut of one row. Solution vectors z hold the primal entries (variables,
// then slacks) and then the constraint-space entries y, as barrierKKTsolve
// hands them out.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/work_array.h"

struct BarrierState;

// The most constraints the correction makes inactive, and the largest
// mismatch between basic variables and active constraints it handles.
constexpr int32_t kKktMaxAmbiguous = 999;
constexpr int32_t kKktMaxMismatch = 1000;

// Forces the entries of a solution at a set of positions to zero by
// subtracting solutions with unit right-hand sides at those positions:
// z := z - W M^-1 z_P, W the solutions, M their entries at the positions.
class KktCorrection {
 public:
  explicit KktCorrection(ZV_context *ctx);
  void add(int64_t position);
  int32_t size() const { return count_; }
  bool contains(int64_t position) const;
  // The solves and the factors of M on the first call; 0, or -2 when M is
  // singular (then for every later call too).
  int apply(double z[]);

 private:
  ZV_context *ctx_;
  WorkArray<int64_t> positions_;
  int32_t count_ = 0, capacity_ = 1;
  WorkArray<double> w_, m_;
  WorkArray<int32_t> pivots_;
  int state_ = 0;  // 0 not prepared, 1 factored, -1 singular
};

// The basis of one derivation.
struct CUTSkktBasis {
  int32_t kind = 1;      // 1 as many basic variables as active constraints, 2 fewer, 3 more
  int32_t mismatch = 0;  // their difference d
};

// Solves the KKT system with the unit right-hand side at position
// (numPrimal + numDual entries in z).
void CUTSkktSolveUnit(ZV_context *ctx, int64_t position, double z[]);

// z of candidate j: the solution at j's position, corrected. 0, or -2 when
// the correction's dense factorisation is singular.
int CUTSkktTableauRow(ZV_context *ctx, int32_t j, KktCorrection &correction, double z[]);

// Up to d active constraints (presolved indices, in index order) whose
// pivots in the MA57 factors of the KKT system are the smallest or left
// unpivoted; their count (0 without MA57 factors of a form that keeps the
// constraint rows).
int32_t CUTSkktDependentConstraints(ZV_context *ctx, const int32_t active[], int32_t d, int32_t out[]);

// The cut of the row (numPrimal entries over the iterate) with value beta:
// rounded over the presolved variables (colTypes 1 integer) and the slacks,
// the slacks then replaced by their rows through the barrier Jacobian. cut
// over the presolved variables. 0, or 1 when the rounding fails.
int CUTSgomoryFromKktRow(ZV_context *ctx, const double row[], const int32_t colTypes[], double cut[], double beta,
                         double *rhs);
