// Learning the pseudo-costs: the unit gain of a solved child relaxation or of
// a strong-branching trial is averaged into its variable's direction, and
// every integer variable still unobserved in a direction then takes the mean
// of all observed values.
#include <cmath>

#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/driver/variable_type.h"

namespace {

constexpr double kNoAverage = -1.0;

void addObservation(MINLPpseudo *pseudo, int32_t var, int32_t dir, double unitGain) {
  const bool down = dir == NODE_BRANCH_DOWN;
  double &sum = down ? pseudo->pDownSum[var] : pseudo->pUpSum[var];
  int32_t &count = down ? pseudo->pDownCount[var] : pseudo->pUpCount[var];
  double &value = down ? pseudo->pDownValue[var] : pseudo->pUpValue[var];
  sum += unitGain;
  count += 1;
  value = count == 1 ? unitGain : sum / count;
}

void refill(const ZV_context *ctx, MINLPpseudo *pseudo) {
  double total = 0.0;
  int32_t terms = 0;
  for (int32_t j = 0; j < pseudo->nNumVars; ++j) {
    if (pseudo->pDownCount[j] > 0) {
      total += pseudo->pDownValue[j];
      ++terms;
    }
    if (pseudo->pUpCount[j] > 0) {
      total += pseudo->pUpValue[j];
      ++terms;
    }
  }
  if (terms == 0) {
    pseudo->dAverage = kNoAverage;
    return;
  }
  pseudo->dAverage = total / terms;
  if (pseudo->dAverage < 0.0 || ctx->app_xType == nullptr) return;
  for (int32_t j = 0; j < pseudo->nNumVars; ++j) {
    if (!zorvan::is_integer_type(ctx->app_xType[j])) continue;
    if (pseudo->pDownCount[j] == 0) pseudo->pDownValue[j] = pseudo->dAverage;
    if (pseudo->pUpCount[j] == 0) pseudo->pUpValue[j] = pseudo->dAverage;
  }
}

// The parent's stored relaxation value of var; false without one.
bool parentValue(const MINLPnode *parent, int32_t var, double *value) {
  if (parent->nHaveRelaxSol != 1 || parent->pRelaxX == nullptr || var >= parent->nRelaxNumVars) return false;
  *value = parent->pRelaxX[var];
  return true;
}

// The unit gain of the child's decision on var, or false when its bound is
// infinite or does not cut the parent's value.
bool childUnitGain(const ZV_context *ctx, const MINLPnode *node, double parentX, double *gain) {
  const double range = ctx->options.bndrange;
  const double delta = std::fabs(NODEgetRelaxObj(node) - NODEgetRelaxObj(NODEgetParent(node)));
  double distance = 0.0;
  if (NODEgetBranchDir(node) == NODE_BRANCH_DOWN) {
    const double up = NODEgetBranchUp(node);
    if (!(up < range)) return false;
    distance = parentX - up;
  } else {
    const double lo = NODEgetBranchLo(node);
    if (!(lo > -range)) return false;
    distance = lo - parentX;
  }
  if (!(distance > 0.0)) return false;
  *gain = delta / distance;
  return true;
}

}  // namespace

void PSEUDOupdate(ZV_context *ctx, const MINLPnode *node, MINLPpseudo *pseudo) {
  const int32_t var = NODEgetBranchVar(node);
  const int32_t dir = NODEgetBranchDir(node);
  const MINLPnode *parent = NODEgetParent(node);
  if (var < 0 || var >= pseudo->nNumVars || (dir != NODE_BRANCH_DOWN && dir != NODE_BRANCH_UP) || parent == nullptr) {
    return;
  }
  double parentX = 0.0, gain = 0.0;
  if (!parentValue(parent, var, &parentX)) return;
  if (childUnitGain(ctx, node, parentX, &gain)) addObservation(pseudo, var, dir, gain);
  refill(ctx, pseudo);
}

void PSEUDOsetFromStrong(ZV_context *ctx, int32_t var, int32_t dir, MINLPpseudo *pseudo, double unitGain) {
  addObservation(pseudo, var, dir, unitGain);
  refill(ctx, pseudo);
}
