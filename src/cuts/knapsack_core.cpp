// The core solve of the exact knapsack: dynamic programming over a core of
// items that grows from the break item outwards, with bounds that drop
// states and items, and the backtracking of the best state's decisions.
// Returns the best profit above the lower bound (or the lower bound); a full
// work space raises KnapsackWorkSpaceFull, an inconsistency ZvFatalError{-600}.
#include "cuts/knapsack_core.h"

#include <algorithm>

#include "context/fatal_error.h"
#include "context/scratch_array.h"
#include "cuts/knapsack_order.h"
#include "cuts/knapsack_solver.h"

namespace {

constexpr int32_t kInconsistent = -600;
constexpr int64_t kHeuristicSetSize = 10000;  // the improvement heuristic runs once beyond this

// The initial core: b, the most profitable item after b that fits beside
// the break solution and the least profitable item before b whose removal
// makes room for b. The two are moved next to b and all are taken in before
// any reduction, as the bounds need the items beyond the core in order.
void takeInitialCore(KnapsackSolver &a) {
  const KnapsackItem *it = a.items;
  int32_t add = -1;
  for (int32_t i = a.b + 1; i <= a.last; ++i) {
    if (knapsackGreater(a.wsumb + it[i].weight, a.capacity)) continue;
    if (add < 0 || knapsackGreater(it[i].profit, it[add].profit)) add = i;
  }
  int32_t drop = -1;
  for (int32_t i = a.first; i < a.b; ++i) {
    if (knapsackGreater(a.wsumb - it[i].weight + it[a.b].weight, a.capacity)) continue;
    if (drop < 0 || knapsackGreater(it[drop].profit, it[i].profit)) drop = i;
  }
  a.s = a.b - 1;
  a.t = a.b;
  knapsackMultiplyKeepAll(a, a.t++, KnapsackSide::Right);
  if (add >= 0) {
    knapsackMoveRight(a, add, a.t);
    knapsackMultiplyKeepAll(a, a.t++, KnapsackSide::Right);
  }
  if (drop >= 0) {
    knapsackMoveLeft(a, drop, a.s);
    knapsackMultiplyKeepAll(a, a.s--, KnapsackSide::Left);
  }
}

// Among the unexamined items, finds the one that, added to (or removed
// from) the best state with room for it, gives the largest profit above z;
// moves it next to the core and takes it in.
void improvementHeuristic(KnapsackSolver &a) {
  ++a.seam->heuristicRuns;
  double best = a.z;
  int32_t pick = -1;
  KnapsackSide pickSide = KnapsackSide::Right;
  bool reachedBound = false;
  for (const KnapsackSide side : {KnapsackSide::Right, KnapsackSide::Left}) {
    const double sign = side == KnapsackSide::Right ? 1.0 : -1.0;
    knapsackForEachOutside(a, side, [&](int32_t i) {
      const int64_t v = knapsackHeaviestFitting(a, sign * a.items[i].weight);
      if (v < a.setLo) return true;
      const double profit = a.states[v].profit + sign * a.items[i].profit;
      if (knapsackGreater(profit, best)) {
        best = profit;
        pick = i;
        pickSide = side;
        reachedBound = knapsackEqual(profit, a.upperBound);
      }
      return !reachedBound;
    });
    if (reachedBound) break;
  }
  if (pick < 0) return;
  if (pickSide == KnapsackSide::Right) {
    knapsackMoveRight(a, pick, a.t);
    knapsackMultiply(a, a.t++, KnapsackSide::Right);
  } else {
    knapsackMoveLeft(a, pick, a.s);
    knapsackMultiply(a, a.s--, KnapsackSide::Left);
  }
  knapsackReduce(a);
}

// The search proper; leaves z and the incumbent's record in a.
void search(KnapsackSolver &a) {
  if (a.seam->intervalStack < 0 || a.seam->stateCapacity < 1) throw KnapsackWorkSpaceFull{};
  Scratch<KnapsackInterval> stack(a.zc, a.seam->intervalStack);
  a.stack = stack.get();
  a.stackSize = a.seam->intervalStack;
  knapsackFindBreak(a);
  const KnapsackItem &br = a.items[a.b];
  const double dantzig = a.psumb + (a.capacity - a.wsumb) * br.profit / br.weight;
  if (a.upperBound == 0.0) a.upperBound = dantzig;

  Scratch<KnapsackState> states(a.zc, a.seam->stateCapacity);
  a.states = states.get();
  a.stateCapacity = a.seam->stateCapacity;
  a.setLo = a.setHi = a.stateCapacity - 1;
  a.states[a.setHi] = {a.psumb, a.wsumb, 0};
  takeInitialCore(a);
  knapsackReduce(a);

  bool heuristicDone = false;
  while (knapsackSetSize(a) > 0 && knapsackGreater(a.upperBound, a.z) && !(a.leftDone && a.rightDone)) {
    if (!a.rightDone) {
      if (knapsackHasChance(a, a.t, KnapsackSide::Right)) knapsackMultiply(a, a.t, KnapsackSide::Right);
      ++a.t;
    }
    knapsackReduce(a);
    if (!a.leftDone && knapsackSetSize(a) > 0) {
      if (knapsackHasChance(a, a.s, KnapsackSide::Left)) knapsackMultiply(a, a.s, KnapsackSide::Left);
      --a.s;
    }
    knapsackReduce(a);
    if (!heuristicDone && knapsackSetSize(a) > kHeuristicSetSize) {
      improvementHeuristic(a);
      heuristicDone = true;
    }
  }
  a.stack = nullptr;
  a.states = nullptr;
}

void flip(KnapsackItem &item, double &psum, double &wsum) {
  const double sign = item.value == 1 ? -1.0 : 1.0;
  item.value = 1 - item.value;
  psum += sign * item.profit;
  wsum += sign * item.weight;
}

// A lower bound that the missing profit beats by more than the relative
// tolerance, however large it is (one below it would not, beyond 10^10).
constexpr double kBelowMargin = 4.0 * kKnapsackTolerance;
double justBelow(double profit) { return profit - 1.0 - kBelowMargin * std::fabs(profit); }

// Sets the values of the best solution: the break solution with the ring's
// decisions applied; decisions older than the ring are found again by a
// core solve over the items between the innermost ring items.
void defineSolution(KnapsackSolver &a) {
  for (int32_t i = a.first; i <= a.last; ++i) a.items[i].value = i < a.b ? 1 : 0;
  double psum = a.psumb;
  double wsum = a.wsumb;
  int32_t f = a.bestS;  // the unknown items lie strictly between f and l
  int32_t l = a.bestT;
  for (int32_t k = 0; k < kKnapsackRingSize; ++k) {
    const int32_t i = a.bestRing[k];
    if (i < 0) continue;
    if (i < a.b) {
      f = std::max(f, i);
    } else {
      l = std::min(l, i);
    }
    if ((a.bestDecisions >> k) & 1) flip(a.items[i], psum, wsum);
  }
  if (knapsackEqual(psum, a.z) && knapsackEqual(wsum, a.zWeight)) return;
  if (f + 1 > l - 1 || knapsackForced(a, KnapsackFault::WrongBacktrack))
    knapsackInconsistency(a.zc);  // "wrong backtrack"
  for (int32_t i = f + 1; i < l; ++i) {
    if (a.items[i].value == 1) flip(a.items[i], psum, wsum);
  }
  knapsackCoreSolve(a.zc, *a.seam, a.items, f + 1, l - 1, a.capacity - wsum, true, justBelow(a.z - psum), 0.0);
}

}  // namespace

void knapsackInconsistency(ZV_context *zc) {
  zc->returnCode = kInconsistent;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{kInconsistent};
}

double knapsackCoreSolve(ZV_context *zc, KnapsackSeam &seam, KnapsackItem items[], int32_t first, int32_t last,
                         double capacity, bool solutionWanted, double lowerBound, double upperBound) {
  if (upperBound != 0.0 && knapsackEqual(lowerBound, upperBound)) return lowerBound;
  ++seam.coreSolves;
  double psum = 0.0;
  double wsum = 0.0;
  for (int32_t i = first; i <= last; ++i) {
    psum += items[i].profit;
    wsum += items[i].weight;
  }
  if (!knapsackGreater(wsum, capacity)) {  // everything fits
    if (!knapsackGreater(psum, lowerBound)) return lowerBound;
    if (solutionWanted)
      for (int32_t i = first; i <= last; ++i) items[i].value = 1;
    return psum;
  }

  KnapsackSolver a{};
  a.zc = zc;
  a.seam = &seam;
  a.items = items;
  a.first = first;
  a.last = last;
  a.capacity = capacity;
  a.z = lowerBound;
  a.upperBound = upperBound;
  a.ringPos = kKnapsackRingSize - 1;
  std::fill(a.ring, a.ring + kKnapsackRingSize, -1);
  search(a);
  if (solutionWanted && knapsackGreater(a.z, lowerBound)) defineSolution(a);
  return a.z;
}
