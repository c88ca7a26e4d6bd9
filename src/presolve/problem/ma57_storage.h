// MA57 set-up shared by the presolve's factorisations: the quiet controls
// and the factor storage, first sized from the matrix and the analysis
// forecasts, then grown after a storage shortage of MA57BD.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "ldlt/ma57_controls.h"
#include "linalg/work_array.h"

struct Ma57FactorStorage {
  // First sizes max(100000, 3 n + 2 ne + 1) reals and one half more
  // integers.
  Ma57FactorStorage(ZV_context *zc, int64_t n, int64_t ne);
  WorkArray<double> fact;
  WorkArray<int64_t> ifact;
  int64_t lfact, lifact;
};

// Defaults, then no messages, ordering 2, resumable storage shortages, no
// scaling, no removal of small entries, and the option's pivot threshold.
Ma57Controls presolveMa57Controls(const ZV_context *zc);

// Enlarges the arrays to the analysis forecasts (INFO(9), INFO(10)) plus a
// quarter where they fall short.
void fitMa57Forecasts(ZV_context *zc, const int64_t *info, Ma57FactorStorage &s);

// Grows the factor array that a storage outcome of MA57BD names: by a
// quarter after a resumable stop, whose factors ma57ExpandFactors moves into
// the grown array; to the reported need plus a quarter after a stop that
// keeps no state (the next call starts afresh). False for other outcomes.
bool growMa57Storage(ZV_context *zc, const int64_t *info, int64_t n, int64_t *keep, Ma57FactorStorage &s);
