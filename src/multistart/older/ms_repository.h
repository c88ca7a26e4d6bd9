// The point repository of the older multistart: the best distinct feasible
// points of a run with their multipliers, status and errors, kept in
// "zorvan_mspoints.log" (best first), rewritten after every stored point.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"

// One point offered to the repository.
struct MsPoint {
  const double *x;
  const double *lambda;
  int32_t status;
  int32_t rank;
  double objective;
  double absFeasError;
  double relFeasError;
  double absOptError;
  double relOptError;
};

struct MsRepository {
  int32_t capacity = 0;
  double tolerance = 0.0;
  int32_t writeFile = 0;
  int32_t goal = 0;  // 0 minimise, 1 maximise, other: no objective order
  int32_t n = 0;
  int32_t m = 0;  // multipliers per point: n + m
  int32_t count = 0;
  std::vector<double> objective, absFeasError, relFeasError, absOptError, relOptError;
  std::vector<int32_t> status, rank, written;
  // Per slot; an empty vector is a slot not yet used.
  std::vector<std::vector<double>> x, lambda;
};

// NULL when capacity < 0, n <= 0 or m < 0. With capacity > 0 the file is
// written with its header only.
std::unique_ptr<MsRepository> msRepositoryCreate(ZV_context *zc, int32_t capacity, int32_t writeFile, int32_t goal,
                                                 int32_t n, int32_t m, double tolerance);
// Stores p unless it repeats a stored point (objective, x and multipliers
// equal within the tolerance) or, with the repository full, is no better
// than its worst point; rewrites the file after a stored point.
void msRepositoryStore(MsRepository *rep, ZV_context *zc, const MsPoint &p);
void msRepositoryWrite(MsRepository *rep, ZV_context *zc);

// Slot order of the quality rules (objective, feasibility errors,
// optimality errors).
bool msRepositoryWorse(const MsRepository &rep, int32_t i, int32_t w);
bool msRepositoryReplaces(const MsRepository &rep, const MsPoint &p, int32_t w);
bool msRepositoryBetter(const MsRepository &rep, int32_t i, int32_t b);
