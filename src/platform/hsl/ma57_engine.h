// One symmetric indefinite factorisation kept by our MA57 for the HSL
// stand-ins: the pattern in coordinates, the analysis, factor storage that
// grows as the factorisation asks, and a private context for MA57's
// negative-pivot limit. Outcomes are EngineStatus codes.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "ldlt/ma57_controls.h"
#include "platform/platform_alloc.h"

enum class EngineStatus { Ok = 0, OutOfMemory, BadPattern, AnalysisFailed, FactorFailed,
                          SolveFailed };

// Controls that the stand-ins hand down to MA57.
struct EngineControls {
  double u = 0.01;          // CNTL(1), threshold pivoting
  double small = 1e-20;     // CNTL(2), zero-pivot level
  double staticPivot = 0.0; // CNTL(4), > 0 replaces small pivots by this value
  int64_t nemin = 16;       // ICNTL(12), node amalgamation
  bool scaling = false;     // ICNTL(15)
};

// What a factorisation reports, from INFO and RINFO.
struct EngineReport {
  int64_t rank = 0, negative = 0, delays = 0, twoByTwo = 0, maxFront = 0;
  int64_t factorEntries = 0, perturbed = 0, forecastFlops = 0;
};

struct Ma57Engine {
  Ma57Engine();
  ~Ma57Engine();
  Ma57Engine(const Ma57Engine &) = delete;
  Ma57Engine &operator=(const Ma57Engine &) = delete;

  // Pattern of the lower triangle in compressed columns (or the upper in
  // compressed rows): line j holds index[ptr[j] - base .. ptr[j+1] - base),
  // all counted from base. position (0-based elimination position of each
  // variable) fixes the order; null lets MA57 choose by approximate minimum
  // degree. Duplicates and entries out of range are left to MA57.
  EngineStatus analyse(int32_t n, const int32_t *ptr, const int32_t *index, int base,
                       const int32_t *position, const EngineControls &ctl, EngineReport *out);
  // Factorises the values (in the pattern's order).
  EngineStatus factorise(const double *val, const EngineControls &ctl, EngineReport *out);
  // x := A^-1 x for nrhs columns of leading dimension ldx; safe to call from
  // several threads at once on one factorisation.
  EngineStatus solve(int32_t nrhs, double *x, int32_t ldx) const;
  // The pivot position (0-based) of every variable after an analysis.
  void positions(int32_t *position) const;
  // What the analysis met in the input: entries out of range (ignored) and
  // repeated entries (summed).
  bool hadOutOfRange() const { return outOfRange_ > 0; }
  bool hadDuplicates() const { return duplicates_ > 0; }

  int64_t n = 0, ne = 0;
  bool analysed = false, factored = false;

 private:
  std::vector<int32_t> irn_, jcn_;
  std::vector<int64_t> keep_, iwork_;
  RawArray<int64_t> ifact_;
  RawArray<double> fact_;
  Ma57Controls ctl_;
  Ma57Info inf_;
  int64_t outOfRange_ = 0, duplicates_ = 0, forecastFlops_ = 0;
  ZV_context *zc_;
};
