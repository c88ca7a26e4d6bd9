// Resolution of the AUTO MIP options: each rule in turn, its change printed
// with the option's name; then the method checks (complementarity, convexity,
// non-relaxable integers, newpoint) and the derived cut limit and requests.
#include "minlp/driver/mip_auto_options.h"

#include <climits>
#include <cmath>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/context.h"
#include "options/option_resolve.h"
#include "options/param_access.h"
#include "output/json_report.h"
#include "output/message.h"

namespace {

// Option values of mip_method as the rules below compare and assign them. An AUTO method is marked
// by 0, not by kAutoMinusOne, so the two markers must not be mixed up when a rule is added.
constexpr int kMethodBranchAndBound = 1;
constexpr int kMethodHybrid = 2;
constexpr int kMethodMisqp = 3;
constexpr int kMethodStandardBB = 4;
constexpr int kAutoMinusOne = -1;
constexpr double kGlobalCutsPerRow = 5.0;

// Consulted for a nonlinear problem with an AUTO cut strategy: root algorithms 2, 3 and 4 keep
// Gomory cuts off even when the problem is convex.
bool rootAlgorithmBlocksGomory(int algorithm) { return algorithm == 2 || algorithm == 3 || algorithm == 4; }

// Sets an AUTO option and prints its change unless silent.
void resolveTo(ZV_context *zc, int32_t &option, const char *name, int value, bool silent = false) {
  // The option is a reference into the options of the context, so the rules that run later read
  // the resolved value instead of the AUTO marker.
  option = value;
  if (!silent) logMessage(zc, "Zorvan changing %s from AUTO to %d.\n", name, value);
}

// The value of a cut family under mip_cut_strategy: byStrategy[strategy + 1].
int byStrategy(int strategy, const int (&values)[4]) { return values[strategy + 1]; }

// Each flag is tested on its own, so the lines do not exclude one another. The quadratic kinds get
// "convex" for pre_convexity 1, "non-convex" for -1 and no adjective for other values.
void printProblemClass(ZV_context *zc) {
  if (zc->quietSolve != 0) return;
  if (zc->pre_isLinear == 1) logMessage(zc, "The problem is identified as a MILP.\n");
  for (const auto &kind : {std::make_pair(zc->pre_isQuadratic != 0, "MIQP"),
                           std::make_pair(zc->pre_isQcqp != 0, "MIQCQP")}) {
    if (!kind.first) continue;
    const char *sense = zc->pre_convexity == 1 ? "convex " : zc->pre_convexity == -1 ? "non-convex " : "";
    logMessage(zc, "The problem is identified as a %s%s.\n", sense, kind.second);
  }
}

// Must run after resolveAlgorithms, because the mip_mir rule reads the resolved mip_method and the
// Gomory rule the resolved mip_root_nlpalg. Only families still at -1 are touched; a value set by
// the user stays. Strategy 0 turns each AUTO family here off, while strategy -1 uses defaults
// chosen per family.
void resolveCutFamilies(ZV_context *zc, int linear, int convex) {
  SolverOptions &o = zc->options;
  // A strategy outside -1 to 2 counts as -1. This keeps the index strategy + 1 of byStrategy
  // within its four entries: strategy 1 reads entry 2, so an AUTO mip_clique becomes 1.
  const int strategy = o.mip_cut_strategy < -1 || o.mip_cut_strategy > 2 ? -1 : o.mip_cut_strategy;
  if (o.mip_mir == kAutoMinusOne)
    resolveTo(zc, o.mip_mir, "mip_mir", strategy == -1 ? (o.mip_method == kMethodStandardBB ? 0 : 2) : strategy);
  if (o.mip_clique == kAutoMinusOne) resolveTo(zc, o.mip_clique, "mip_clique", byStrategy(strategy, {0, 0, 1, 2}));
  if (o.mip_zerohalf == kAutoMinusOne)
    resolveTo(zc, o.mip_zerohalf, "mip_zerohalf", byStrategy(strategy, {0, 0, 1, 2}));
  if (o.mip_liftproject == kAutoMinusOne)
    resolveTo(zc, o.mip_liftproject, "mip_liftproject", byStrategy(strategy, {0, 0, 1, 1}));
  if (o.mip_knapsack == kAutoMinusOne)
    resolveTo(zc, o.mip_knapsack, "mip_knapsack", byStrategy(strategy, {2, 0, 1, 2}));
  if (o.mip_gomory == kAutoMinusOne) {
    int value = strategy;
    if (strategy == -1) {
      // Under strategy -1 the order of the tests matters: a linear problem gets 1 whatever the
      // root algorithm. A nonlinear one gets 1 only if the root algorithm does not block the cuts
      // and the problem is convex, so convex with algorithm 2 still gives 0.
      value = linear == 1 ? 1 : rootAlgorithmBlocksGomory(o.mip_root_nlpalg) ? 0 : convex == 1 ? 1 : 0;
    }
    resolveTo(zc, o.mip_gomory, "mip_gomory", value);
  }
  if (o.mip_cut_flowcover == kAutoMinusOne)
    resolveTo(zc, o.mip_cut_flowcover, "mip_cut_flowcover", byStrategy(strategy, {2, 0, 1, 1}));
  if (o.mip_cut_probing == kAutoMinusOne)
    resolveTo(zc, o.mip_cut_probing, "mip_cut_probing", byStrategy(strategy, {1, 0, 1, 1}));
}

void resolveHeuristics(ZV_context *zc) {
  SolverOptions &o = zc->options;
  if (o.mip_rounding == kAutoMinusOne) resolveTo(zc, o.mip_rounding, "mip_rounding", 3);
  if (o.mip_heuristic_strategy == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_strategy, "mip_heuristic_strategy", 1);
  // Read after the strategy itself was resolved, since the heuristics below depend on it. An AUTO
  // strategy arrives here as 1, which switches on the feasibility pump, MPEC and local search for
  // a nonlinear problem, but for a MILP only local search. Diving needs strategy 2 or 3, and LNS
  // needs 3.
  const int h = o.mip_heuristic_strategy;
  const bool some = h >= 1 && h <= 3;
  const bool milp = zc->pre_isLinear == 1;
  if (o.mip_heuristic_feaspump == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_feaspump, "mip_heuristic_feaspump", !milp && some ? 1 : 0);
  if (o.mip_heuristic_misqp == kAutoMinusOne) resolveTo(zc, o.mip_heuristic_misqp, "mip_heuristic_misqp", 0);
  if (o.mip_heuristic_mpec == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_mpec, "mip_heuristic_mpec", !milp && some ? 1 : 0);
  if (o.mip_heuristic_diving == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_diving, "mip_heuristic_diving", h == 2 || h == 3 ? 31 : 0);
  if (o.mip_heuristic_lns == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_lns, "mip_heuristic_lns", h == 3 ? 3 : 0);
  if (o.mip_heuristic_localsearch == kAutoMinusOne)
    resolveTo(zc, o.mip_heuristic_localsearch, "mip_heuristic_localsearch", some ? 1 : 0);
}

// The method comes first because the branching rule depends on it. The two LP algorithms are
// resolved only for linear problems and otherwise keep their AUTO marker.
void resolveAlgorithms(ZV_context *zc, int linear) {
  SolverOptions &o = zc->options;
  if (o.mip_method == 0)
    resolveTo(zc, o.mip_method, "mip_method", o.mip_relaxable == 1 ? kMethodBranchAndBound : kMethodMisqp);
  if (o.mip_root_lpalg == kAutoMinusOne && linear == 1) resolveTo(zc, o.mip_root_lpalg, "mip_root_lpalg", 3);
  // Resolved for linear problems too, but without a message, so that later readers such as the
  // Gomory rule find no AUTO value.
  if (o.mip_root_nlpalg == 0) resolveTo(zc, o.mip_root_nlpalg, "mip_root_nlpalg", 1, linear == 1);
  if (o.mip_node_lpalg == kAutoMinusOne && linear == 1) resolveTo(zc, o.mip_node_lpalg, "mip_node_lpalg", 2);
  if (o.mip_branchrule == 0) {
    const bool pseudo = o.mip_method == kMethodBranchAndBound || o.mip_method == kMethodStandardBB;
    resolveTo(zc, o.mip_branchrule, "mip_branchrule", pseudo ? 2 : 1);
  }
  if (o.mip_selectrule == 0) resolveTo(zc, o.mip_selectrule, "mip_selectrule", 2);
}

// The warning prints the method being replaced, so it has to come before the assignment.
void warnNotRelaxable(ZV_context *zc) {
  SolverOptions &o = zc->options;
  logMessage(zc, "WARNING: Option mip_method=%d not valid for problems with\n", o.mip_method);
  logMessage(zc, "         non-relaxable integer variables.\n");
  logMessage(zc, "         Switching to mixed-integer SQP (MISQP) method.\n");
  o.mip_method = kMethodMisqp;
}

// Expects mip_method already resolved. A model with complementarity constraints cannot keep the
// hybrid method, and one with mip_relaxable 0 always ends at MISQP. For a nonconvex model the
// hybrid method draws a recommendation but stays in force.
void checkMethod(ZV_context *zc, int convex) {
  SolverOptions &o = zc->options;
  if (zc->app_ncc > 0 && o.mip_method == kMethodHybrid) {
    logMessage(zc, "WARNING: Option mip_method=%d not valid for problems with\n", kMethodHybrid);
    logMessage(zc, "         complementarity constraints.\n");
    logMessage(zc, "         Switching to branch and bound method.\n");
    o.mip_method = kMethodBranchAndBound;
    // Two switches can follow each other: method 2 with complementarity constraints becomes 1, and
    // with mip_relaxable 0 then becomes 3, each with its own warning. The early return loses
    // nothing, as the newpoint check below exempts both 1 and 3.
    if (o.mip_relaxable == 0) warnNotRelaxable(zc);
    return;
  }
  if (zc->app_ncc == 0 && o.mip_method == kMethodHybrid && convex == 0) {
    logMessage(zc, "WARNING: Option mip_method=%d not intended for nonconvex problem.\n", kMethodHybrid);
    logMessage(zc, "         Recommend switching to branch and bound method.\n");
  }
  if (o.mip_relaxable == 0 && o.mip_method != kMethodMisqp) warnNotRelaxable(zc);
  if (o.mip_relaxable == 1 && o.newpoint != 0 && o.mip_method != kMethodBranchAndBound &&
      o.mip_method != kMethodMisqp) {
    logMessage(zc, "WARNING: Option newpoint=%d not valid for MIP problem.\n", o.newpoint);
    logMessage(zc, "         Resetting to newpoint=%d.\n", 0);
    o.newpoint = 0;
  }
}

// Computed in double and clamped, because converting an out-of-range double to an integer is
// undefined. With mip_cutfactor 2 and app_m 100 the limit is 5 * 2 * 100 = 1000.
int32_t globalCutLimit(const ZV_context *zc) {
  const double limit = std::trunc(kGlobalCutsPerRow * zc->options.mip_cutfactor * zc->app_m);
  // The negated comparison also catches NaN, which then fails limit > 0.0 and gives 0, while a
  // huge or infinite limit gives INT_MAX.
  if (!(limit < static_cast<double>(INT_MAX))) return limit > 0.0 ? INT_MAX : 0;
  return limit > static_cast<double>(INT_MIN) ? static_cast<int32_t>(limit) : INT_MIN;
}

}  // namespace

// The order of the calls carries the dependencies: algorithms before cuts, all AUTO values before
// checkMethod, and the derived settings last. The changed parameters are printed first, before the
// rules write into the same slots.
void MINLPresolveAutoOptions(ZV_context *zc, int linear, int convex) {
  SolverOptions &o = zc->options;
  if (zc->quietSolve == 0 && o.outlev > 0) printChangedParams(zc, &o);
  checkMipGomoryOption(zc, linear);
  printProblemClass(zc);
  jsonAddProblemType(zc);
  if (zc->pre_isLinear == 1 && zc->resolvedHessopt != ZV_HESSOPT_EXACT) {
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
    // The quasi-Newton state belongs to the Hessian option just replaced, so it is cleared
    // together with the switch to exact.
    clearQuasiNewtonState(zc);
    if (zc->quietSolve == 0) logMessage(zc, "Zorvan changing hessopt to exact (because the problem is a MILP).\n");
  }
  resolveAlgorithms(zc, linear);
  resolveCutFamilies(zc, linear, convex);
  resolveHeuristics(zc);
  if (o.mip_pseudoinit == 0) resolveTo(zc, o.mip_pseudoinit, "mip_pseudoinit", 1);
  if (o.mip_outinterval <= 0) o.mip_outinterval = o.mip_method == kMethodBranchAndBound ? 0 : 10;
  checkMethod(zc, convex);
  zc->mipGlobalCutLimit = globalCutLimit(zc);
  zc->gomoryRequest = o.mip_gomory == 1 || o.mip_gomory == 2 ? 1 : 0;
  zc->liftProjectRequest = o.mip_liftproject == 1 ? 1 : 0;
  // Has to follow checkMethod, which may itself have switched the method to MISQP.
  if (o.mip_method == kMethodMisqp && o.mip_multistart == 1) o.ms_enable = 1;
}
