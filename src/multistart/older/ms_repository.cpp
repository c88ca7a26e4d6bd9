// Storing points in the repository of the older multistart and writing its
// file. Outcomes: a point is stored in a free slot, replaces the worst one
// or is dropped (a repeat, or no better than the worst of a full store).
#include "multistart/older/ms_repository.h"

#include <cstdio>
#include <new>

#include "linalg/tolerance.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Keeps points in parallel arrays indexed by slot, where the first count slots are filled and do
// not move. A new point passes the repeat test, then gets the next free slot or that of the worst
// point, and the file is written anew from memory. The order of the slots is arbitrary; ranking is
// worked out from the comparison functions when a victim or the next point to write is needed.
// Creation must come first, since it sizes the arrays.
constexpr const char *kPointFile = "zorvan_mspoints.log";
constexpr int kReleaseLength = 14;
constexpr int32_t kMinimise = 0;
constexpr int32_t kMaximise = 1;

// A tolerance of zero, which msRepositoryCreate also sets for negative input, means exact
// equality.
bool sameValue(double a, double b, double tol) { return tol <= 0.0 ? a == b : nearlyEqual(a, b, tol) != 0; }

// The stored vector sets the length, so a must hold at least b.size() values.
bool sameValues(const double *a, const std::vector<double> &b, double tol) {
  for (size_t k = 0; k < b.size(); ++k) {
    if (!sameValue(a[k], b[k], tol)) return false;
  }
  return true;
}

// Objective, x and multipliers must all match; the cheap objective test comes first and spares
// most vector scans when objectives differ.
bool repeatsStoredPoint(const MsRepository &rep, const MsPoint &p) {
  for (int32_t i = 0; i < rep.count; ++i) {
    if (sameValue(p.objective, rep.objective[i], rep.tolerance) && sameValues(p.x, rep.x[i], rep.tolerance) &&
        sameValues(p.lambda, rep.lambda[i], rep.tolerance)) {
      return true;
    }
  }
  return false;
}

// Memory of slot `slot`; false when it cannot be had.
bool allocateSlot(MsRepository *rep, int32_t slot) {
  // Both vectors are obtained or both are emptied, so a failed slot looks unused again. With n = 3
  // and m = 2, x gets 3 values and lambda 5.
  try {
    rep->x[slot].assign(static_cast<size_t>(rep->n), 0.0);
    rep->lambda[slot].assign(static_cast<size_t>(rep->n) + rep->m, 0.0);
  } catch (const std::bad_alloc &) {
    rep->x[slot].clear();
    rep->lambda[slot].clear();
    return false;
  }
  return true;
}

// On a full tie the lowest slot stays the worst. Needs count > 0 for the result to name a stored
// point.
int32_t worstSlot(const MsRepository &rep) {
  int32_t w = 0;
  for (int32_t i = 1; i < rep.count; ++i) {
    if (msRepositoryWorse(rep, i, w)) w = i;
  }
  return w;
}

const char *goalLine(int32_t goal) {
  if (goal == kMinimise) return "objGoal = MINIMIZE\n";
  if (goal == kMaximise) return "objGoal = MAXIMIZE\n";
  return "objGoal = FEASIBLE\n";
}

void writePoint(const MsRepository &rep, const ZV_context *zc, int32_t i, FILE *f) {
  std::fprintf(f, "\n// Next feasible point.\n");
  std::fprintf(f, "numVars = %d\n", rep.n);
  std::fprintf(f, "numCons = %d\n", rep.m);
  std::fputs(goalLine(rep.goal), f);
  std::fprintf(f, "obj = %24.16e\n", rep.objective[i]);
  std::fprintf(f, "zorvanStatus = %d\n", rep.status[i]);
  std::fprintf(f, "localSolveNumber = %d\n", rep.rank[i]);
  std::fprintf(f, "feasibleErrorAbsolute = %10.2e\n", rep.absFeasError[i]);
  std::fprintf(f, "feasibleErrorRelative = %10.2e\n", rep.relFeasError[i]);
  std::fprintf(f, "optimalityErrorAbsolute = %10.2e\n", rep.absOptError[i]);
  std::fprintf(f, "optimalityErrorRelative = %10.2e\n", rep.relOptError[i]);
  for (int32_t j = 0; j < rep.n; ++j) {
    // A variable without a name (only some may be named) is written by index.
    const char *name = zc->app_xNames != nullptr && j < zc->app_n ? zc->app_xNames[j] : nullptr;
    // An empty name is treated like a missing one, so each value keeps a usable label.
    if (name != nullptr && name[0] != '\0') {
      std::fprintf(f, "%15s = %24.16e\n", name, rep.x[i][j]);
    } else {
      std::fprintf(f, "x[%d] = %24.16e\n", j, rep.x[i][j]);
    }
  }
  for (size_t j = 0; j < rep.lambda[i].size(); ++j) std::fprintf(f, "lambda[%zu] = %24.16e\n", j, rep.lambda[i][j]);
  std::fflush(f);
}

}  // namespace

std::unique_ptr<MsRepository> msRepositoryCreate(ZV_context *zc, int32_t capacity, int32_t writeFile, int32_t goal,
                                                 int32_t n, int32_t m, double tolerance) {
  if (capacity < 0 || n <= 0 || m < 0) return nullptr;
  auto rep = std::make_unique<MsRepository>();
  rep->capacity = capacity;
  rep->tolerance = tolerance > 0.0 ? tolerance : 0.0;
  rep->writeFile = writeFile;
  rep->goal = goal;
  rep->n = n;
  rep->m = m;
  // A repository without slots is valid: its arrays stay empty, no file is written and
  // msRepositoryStore returns at once.
  if (capacity == 0) return rep;
  const auto slots = static_cast<size_t>(capacity);
  for (auto *v : {&rep->objective, &rep->absFeasError, &rep->relFeasError, &rep->absOptError, &rep->relOptError})
    v->assign(slots, 0.0);
  for (auto *v : {&rep->status, &rep->rank, &rep->written}) v->assign(slots, 0);
  rep->x.resize(slots);
  rep->lambda.resize(slots);
  // Slot 0 is allocated here, which is why msRepositoryStore allocates only when count > 0.
  // Without this slot nothing could be stored, so failure throws instead of shrinking the
  // capacity.
  if (!allocateSlot(rep.get(), 0)) throw std::bad_alloc();
  msRepositoryWrite(rep.get(), zc);
  return rep;
}

void msRepositoryStore(MsRepository *rep, ZV_context *zc, const MsPoint &p) {
  if (rep == nullptr || rep->capacity == 0) return;
  if (repeatsStoredPoint(*rep, p)) return;
  // Later slots get memory on first use. If that fails, capacity drops to count, and this point
  // and later ones compete with the stored ones: with capacity 10 and count 4, the store is full
  // at 4 from then on.
  if (rep->count < rep->capacity && rep->count > 0 && !allocateSlot(rep, rep->count)) {
    logMessage(zc, "WARNING: cannot allocate more memory for multi-start repository\n");
    rep->capacity = rep->count;
  }
  int32_t target = rep->count;
  if (rep->count >= rep->capacity) {
    target = worstSlot(*rep);
    if (!msRepositoryReplaces(*rep, p, target)) return;
  }
  rep->objective[target] = p.objective;
  rep->absFeasError[target] = p.absFeasError;
  rep->relFeasError[target] = p.relFeasError;
  rep->absOptError[target] = p.absOptError;
  rep->relOptError[target] = p.relOptError;
  rep->status[target] = p.status;
  rep->rank[target] = p.rank;
  // The slot's vectors already have their full size, so p.x must supply n values and p.lambda n +
  // m.
  std::copy(p.x, p.x + rep->n, rep->x[target].begin());
  std::copy(p.lambda, p.lambda + rep->lambda[target].size(), rep->lambda[target].begin());
  // Grows only when a free slot was filled; a replacement leaves count equal to capacity.
  if (rep->count < rep->capacity) rep->count += 1;
  if (rep->writeFile == 1) msRepositoryWrite(rep, zc);
}

void msRepositoryWrite(MsRepository *rep, ZV_context *zc) {
  FILE *f = openOutdirFile(zc, kPointFile, 0, 0);
  if (f == nullptr) return;
  char release[kReleaseLength] = {0};
  ZVL_get_release(kReleaseLength - 1, release);  // it also terminates at release[length]
  std::fprintf(f, "// %s Multi-start Repository for feasible points.\n", release);
  std::fprintf(f, "// Each point contains information about the problem and the point.\n");
  std::fprintf(f, "// Points are sorted by objective value, from best to worst.\n\n");
  // The written marks are scratch data of a single pass and must be cleared, or points from the
  // previous write would be left out.
  std::fill(rep->written.begin(), rep->written.end(), 0);
  for (int32_t k = 0; k < rep->count; ++k) {
    int32_t b = -1;
    // Picks the best point not yet written. Minimising objectives 5, 2, 9 gives slots 1, 0, 2.
    // Each outer pass marks one slot, so one is still unmarked and b ends up valid.
    for (int32_t i = 0; i < rep->count; ++i) {
      if (rep->written[i] != 0) continue;
      if (b < 0 || msRepositoryBetter(*rep, i, b)) b = i;
    }
    rep->written[b] = 1;
    writePoint(*rep, zc, b, f);
  }
  std::fclose(f);
}
