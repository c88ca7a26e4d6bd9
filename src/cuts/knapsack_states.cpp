// The state set of the knapsack dynamic programming: taking an item in
// (multiply) and dropping the states that cannot beat the incumbent
// (reduce). A full state array ends the solve with KnapsackWorkSpaceFull;
// an incumbent that is no improvement or does not fit is an inconsistency (-600).
#include "cuts/knapsack_order.h"
#include "cuts/knapsack_solver.h"

namespace {

// Appends x to the dominance-free list out[0..k-1]: x is dropped when a
// kept state has no smaller profit and no greater weight, and replaces the
// last kept state when it dominates it.
void keepUndominated(KnapsackState out[], int64_t &k, int64_t limit, const KnapsackState &x) {
  if (k > 0) {
    KnapsackState &prev = out[k - 1];
    if (!knapsackGreater(x.profit, prev.profit)) return;
    if (!knapsackGreater(x.weight, prev.weight)) {
      prev = x;
      return;
    }
  }
  if (k >= limit) throw KnapsackWorkSpaceFull{};  // "multiply, no space"
  out[k++] = x;
}

void improveSolution(KnapsackSolver &a, const KnapsackState &v) {
  if (!knapsackGreater(v.profit, a.z) || knapsackForced(a, KnapsackFault::NotImprovedSolution))
    knapsackInconsistency(a.zc);  // "not improved solution"
  if (knapsackGreater(v.weight, a.capacity) || knapsackForced(a, KnapsackFault::WrongImprovesol))
    knapsackInconsistency(a.zc);  // "wrong improvesol"
  a.z = v.profit;
  a.zWeight = v.weight;
  a.bestDecisions = v.decisions;
  for (int32_t k = 0; k < kKnapsackRingSize; ++k) a.bestRing[k] = a.ring[k];
  a.bestS = a.s;
  a.bestT = a.t;
}

// (profit, weight) of the next item beyond an end, for the bound of the
// states that need it; an exhausted end gives a bound no state passes
// unless it already beats the incumbent as it is.
void limitItem(const KnapsackSolver &a, KnapsackSide side, double &p, double &w) {
  const bool done = side == KnapsackSide::Left ? a.leftDone : a.rightDone;
  if (done) {
    p = side == KnapsackSide::Left ? 1.0 : 0.0;
    w = side == KnapsackSide::Left ? 0.0 : 1.0;
    return;
  }
  const KnapsackItem &x = a.items[side == KnapsackSide::Left ? a.s : a.t];
  p = x.profit;
  w = x.weight;
}

bool survives(const KnapsackSolver &a, const KnapsackState &st, double px, double wx) {
  return (st.profit - a.z - kKnapsackBoundSlack) * wx - (st.weight - a.capacity) * px >= 0.0;
}

}  // namespace

int64_t knapsackHeaviestFitting(const KnapsackSolver &a, double extra) {
  int64_t lo = a.setLo;  // states[lo..hi] still to search; lo - 1 fits or is none
  int64_t hi = a.setHi;
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (knapsackGreater(a.states[mid].weight + extra, a.capacity)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo - 1;
}

void knapsackMultiply(KnapsackSolver &a, int32_t i, KnapsackSide side) {
  a.ringPos = (a.ringPos + 1) % kKnapsackRingSize;
  a.ring[a.ringPos] = i;
  const uint64_t bit = uint64_t{1} << a.ringPos;
  const double sign = side == KnapsackSide::Right ? 1.0 : -1.0;
  const double dp = sign * a.items[i].profit;
  const double dw = sign * a.items[i].weight;
  // The set sits at the top; the merged set is built from the bottom up and
  // must not reach it.
  KnapsackState *st = a.states;
  int64_t k = 0;
  int64_t p = a.setLo;  // next state as it is
  int64_t q = a.setLo;  // next state with the item applied
  while (p <= a.setHi || q <= a.setHi) {
    const bool takeShifted = p > a.setHi || (q <= a.setHi && st[q].weight + dw < st[p].weight);
    KnapsackState x;
    if (takeShifted) {
      x = {st[q].profit + dp, st[q].weight + dw, st[q].decisions | bit};
      ++q;
    } else {
      x = {st[p].profit, st[p].weight, st[p].decisions & ~bit};
      ++p;
    }
    keepUndominated(st, k, a.setLo, x);
  }
  a.setLo = 0;
  a.setHi = k - 1;
}

void knapsackMultiplyKeepAll(KnapsackSolver &a, int32_t i, KnapsackSide side) {
  knapsackMultiply(a, i, side);
  int64_t k = a.stateCapacity;
  for (int64_t j = a.setHi; j >= a.setLo; --j) a.states[--k] = a.states[j];
  a.setLo = k;
  a.setHi = a.stateCapacity - 1;
}

void knapsackReduce(KnapsackSolver &a) {
  if (knapsackSetSize(a) <= 0) return;
  const int64_t v = knapsackHeaviestFitting(a, 0.0);
  if (v >= a.setLo && knapsackGreater(a.states[v].profit, a.z)) improveSolution(a, a.states[v]);
  knapsackAdvanceLeft(a);
  knapsackAdvanceRight(a);
  // Fitting states need an item added (bound by t), the others one removed
  // (bound by s). Survivors move to the top, read and written downwards.
  double ps, ws, pt, wt;
  limitItem(a, KnapsackSide::Left, ps, ws);
  limitItem(a, KnapsackSide::Right, pt, wt);
  KnapsackState *st = a.states;
  int64_t k = a.stateCapacity;
  for (int64_t i = a.setHi; i > v; --i)
    if (survives(a, st[i], ps, ws)) st[--k] = st[i];
  for (int64_t i = v; i >= a.setLo; --i)
    if (survives(a, st[i], pt, wt)) st[--k] = st[i];
  a.setLo = k;
  a.setHi = a.stateCapacity - 1;
}
