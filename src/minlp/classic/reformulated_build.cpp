// The complementarity form of the binaries (NODEinitMPEC) and the
// heuristic's target problem (NODEinitHeurSubproblem), built through the
// common skeleton. Outcomes: 1, -600 for a failed build; NODEinitMPEC also
// passes -503 of its complementarity declaration on.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "minlp/classic/build_skeleton.h"
#include "minlp/classic/subproblem_builders.h"
#include "zorvan.h"

namespace {

constexpr int32_t kLinearObjective = 1;
constexpr double kBinaryTargetOne = 0.5;  // a binary's target at or above this is 1

// Indices in ascending order whose type equals the given one exactly, so integers and binaries
// come out as separate lists; a model without a type array gives an empty list.
std::vector<int32_t> variablesOfType(const ZV_context *ctx, int32_t type) {
  std::vector<int32_t> vars;
  for (int32_t j = 0; j < ctx->app_n && ctx->app_xType != nullptr; ++j) {
    if (ctx->app_xType[j] == type) vars.push_back(j);
  }
  return vars;
}

// Zeros of n' and the model's multipliers unless the host gave no start
// point; x from the node's stored solution, else from fallback.
NodeStartPoint reformulatedStart(const ZV_context *ctx, const MINLPnode *node, const double fallback[]) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  NodeStartPoint s{std::vector<double>(static_cast<size_t>(n), 0.0),
                   std::vector<double>(static_cast<size_t>(m) + 1, 0.0),  // padded to m' by the skeleton
                   std::vector<double>(static_cast<size_t>(n) + 1, 0.0)};
  // A stored solution brings no multipliers: both dual vectors stay zero on this path.
  if (node->nHaveRelaxSol == 1 && node->pRelaxX != nullptr) {
    std::copy(node->pRelaxX, node->pRelaxX + n, s.x.begin());
    return s;
  }
  if (fallback != nullptr) std::copy(fallback, fallback + n, s.x.begin());
  // app_l holds the m row multipliers first, then the n variable ones: with m = 2 and n = 3,
  // entries 0 to 1 go to conDual and 2 to 4 to varDual.
  if (ctx->primalInitMissing == 0 && ctx->app_l != nullptr) {
    std::copy(ctx->app_l, ctx->app_l + m, s.conDual.begin());
    std::copy(ctx->app_l + m, ctx->app_l + m + n, s.varDual.begin());
  }
  return s;
}

// One nonzero as a triplet over three parallel arrays, which have to grow together.
void addEntry(SkeletonBuild &build, int32_t row, int32_t col, double coef) {
  build.entryRow.push_back(row);
  build.entryCol.push_back(col);
  build.entryCoef.push_back(coef);
}

// An added variable with bounds [lo, up]; its index.
int32_t addVariable(const ZV_context *ctx, SkeletonBuild &build, double lo, double up) {
  build.lo.push_back(lo);
  build.up.push_back(up);
  // Added variables are numbered after the model's n: with n = 5 the first call returns 5 and the
  // next 6. The bound arrays must already hold the n model entries, or the pushed bounds would sit
  // at the wrong index.
  return std::max(ctx->app_n, 0) + build.addedVars++;
}

// The L1 distance to the target: the deviation pairs, x_j for a binary with
// target 0 and 1 - x_j for one with target 1.
bool distanceObjective(ZV_context *sub, const std::vector<int32_t> &binaries, const std::vector<double> &target,
                       int32_t firstDeviation, int32_t deviations) {
  std::vector<int> vars;
  std::vector<double> coefs;
  double constant = 0.0;
  for (int32_t k = 0; k < deviations; ++k) {
    vars.push_back(firstDeviation + k);
    coefs.push_back(1.0);
  }
  for (int32_t j : binaries) {
    const bool one = target[static_cast<size_t>(j)] >= kBinaryTargetOne;
    vars.push_back(j);
    // 1 - x_j is split into coefficient -1 here and 1 in the constant. Binaries a and b with
    // targets 1 and 0 give 1 - x_a + x_b, which is 0 exactly at the target.
    coefs.push_back(one ? -1.0 : 1.0);
    if (one) constant += 1.0;
  }
  if (!NODEreplaceObjective(sub, vars, coefs, constant)) return false;
  sub->objType = kLinearObjective;
  return true;
}

}  // namespace

int32_t NODEinitMPEC(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                     MINLPnode *node) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  SkeletonBuild build;
  build.name = "NODEinitMPEC";
  build.kind.mpec = 1;
  build.lo.assign(xLo, xLo + n);
  build.up.assign(xUp, xUp + n);
  const std::vector<int32_t> binaries = variablesOfType(ctx, ZVL_VARTYPE_BINARY);
  std::vector<int> first, second;
  // Each binary x gets a partner y in [0, 1] and the row x + y = 1. Pairing the two as
  // complementary forces one of them to 0, so x can only be 0 or 1 without an integrality
  // condition.
  for (int32_t j : binaries) {
    const int32_t y = addVariable(ctx, build, 0.0, 1.0);
    // Taken before the row's bounds are pushed, so it is the index the new row will have behind
    // the m model rows.
    const int32_t row = m + static_cast<int32_t>(build.rowLo.size());
    build.rowLo.push_back(1.0);
    build.rowUp.push_back(1.0);
    addEntry(build, row, j, 1.0);
    addEntry(build, row, y, 1.0);
    first.push_back(j);
    second.push_back(y);
  }
  build.start = reformulatedStart(ctx, node, ctx->app_x);
  // The index lists are captured by copy, so the callback does not depend on these locals. Without
  // binaries there is nothing to declare and it reports 0.
  build.finish = [first, second](ZV_context *sub) {
    const auto pairs = static_cast<int>(first.size());
    return pairs > 0 ? ZVL_addcompcons(sub, pairs, first.data(), second.data()) : 0;
  };
  return NODEbuildSkeleton(ctx, lincons, node, build);
}

int32_t NODEinitHeurSubproblem(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                               const double x0[], const double target[], MINLPnode *node) {
  // Checked before the node is touched, since the rows, the objective and the final copy all read
  // target.
  if (target == nullptr) return kSubBuildFailed;
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  SkeletonBuild build;
  build.kind.heur = 1;
  build.lo.assign(xLo, xLo + n);
  build.up.assign(xUp, xUp + n);
  const std::vector<int32_t> integers = variablesOfType(ctx, ZVL_VARTYPE_INTEGER);
  for (int32_t i : integers) {
    // The row x_i - p + q = target_i with p, q >= 0 makes p - q the signed deviation. For target 3
    // and x_i = 5, minimising p + q gives p = 2 and q = 0, the distance 2.
    const int32_t p = addVariable(ctx, build, 0.0, DBL_MAX);
    const int32_t q = addVariable(ctx, build, 0.0, DBL_MAX);
    const int32_t row = m + static_cast<int32_t>(build.rowLo.size());
    build.rowLo.push_back(target[i]);
    build.rowUp.push_back(target[i]);
    addEntry(build, row, i, 1.0);
    addEntry(build, row, p, -1.0);
    addEntry(build, row, q, 1.0);
  }
  if (ctx->app_xType != nullptr) build.relaxedTypes.assign(ctx->app_xType, ctx->app_xType + n);
  // Extends the types to the added deviations with 0; without a model type array every entry
  // becomes 0.
  build.relaxedTypes.resize(static_cast<size_t>(n + build.addedVars), 0);
  build.start = reformulatedStart(ctx, node, x0);
  const std::vector<int32_t> binaries = variablesOfType(ctx, ZVL_VARTYPE_BINARY);
  const std::vector<double> goal(target, target + n);
  // Only deviation variables have been added, so they fill the indices n to n + deviations - 1,
  // the block distanceObjective gives weight 1.
  const int32_t deviations = build.addedVars;
  // binaries and goal are captured by reference, so this callback must not run after the function
  // has returned.
  build.objective = [&binaries, &goal, n, deviations](ZV_context *sub) {
    return distanceObjective(sub, binaries, goal, n, deviations);
  };
  // Every outcome but 1 becomes the one failure code here, whereas NODEinitMPEC hands the
  // skeleton's status on unchanged.
  if (NODEbuildSkeleton(ctx, lincons, node, build) != 1) return kSubBuildFailed;
  std::copy(target, target + n, node->pAppX2);
  // The record shares the node's array instead of holding a second copy, so a later change to the
  // node's target shows in both.
  node->pSubRec->pAppX2 = node->pAppX2;
  return ZV_set_int_param(node->pSubCtx, ZV_PARAM_MULTISTART, ZV_MULTISTART_NO) == 0 ? 1 : kSubBuildFailed;
}
