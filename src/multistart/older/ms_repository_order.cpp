// The three quality orders of the point repository: which stored point is
// the worst, whether a new point replaces it, and which point is written
// next. Each compares objective (by the goal), absolute then relative
// feasibility error, absolute then relative optimality error.
#include "multistart/older/ms_repository.h"

namespace {

constexpr int32_t kMinimise = 0;
constexpr int32_t kMaximise = 1;

// -1 when a is the better objective, 1 when worse, 0 on a tie or without
// objective order.
int objectiveOrder(const MsRepository &rep, double a, double b) {
  if (rep.goal == kMinimise) return a < b ? -1 : (a > b ? 1 : 0);
  if (rep.goal == kMaximise) return a > b ? -1 : (a < b ? 1 : 0);
  return 0;
}

int valueOrder(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

bool msRepositoryWorse(const MsRepository &rep, int32_t i, int32_t w) {
  if (const int o = objectiveOrder(rep, rep.objective[i], rep.objective[w])) return o > 0;
  if (const int o = valueOrder(rep.absFeasError[i], rep.absFeasError[w])) return o > 0;
  if (const int o = valueOrder(rep.relFeasError[i], rep.relFeasError[w])) return o > 0;
  if (rep.absOptError[i] > rep.absOptError[w]) return true;
  return rep.relOptError[i] > rep.relOptError[w];
}

bool msRepositoryReplaces(const MsRepository &rep, const MsPoint &p, int32_t w) {
  if (const int o = objectiveOrder(rep, p.objective, rep.objective[w])) return o < 0;
  if (const int o = valueOrder(p.absFeasError, rep.absFeasError[w])) return o < 0;
  if (const int o = valueOrder(p.relFeasError, rep.relFeasError[w])) return o < 0;
  if (p.absOptError < rep.absOptError[w]) return true;
  return p.relOptError <= rep.relOptError[w];
}

bool msRepositoryBetter(const MsRepository &rep, int32_t i, int32_t b) {
  if (const int o = objectiveOrder(rep, rep.objective[i], rep.objective[b])) return o < 0;
  if (const int o = valueOrder(rep.absFeasError[i], rep.absFeasError[b])) return o < 0;
  if (const int o = valueOrder(rep.relFeasError[i], rep.relFeasError[b])) return o < 0;
  if (rep.absOptError[i] > rep.absOptError[b]) return false;
  return rep.relOptError[i] < rep.relOptError[b];
}
