// Builds the reformulated clone of an integer-variable strategy: relaxed
// variables become continuous, each binary set to a complementarity pair
// gets a partner y = 1 - x in [0, 1] and the pair (x, y). Outcomes: 0, -600
// when the clone or a builder call fails, -503 when the pairs run out of
// memory.
#include "minlp/driver/intvar_strategy.h"

#include <algorithm>
#include <vector>

#include "context/alloc.h"
#include "context/clone.h"
#include "context/context.h"
#include "context/subproblem_state.h"
#include "options/param_copy.h"
#include "output/message.h"

namespace {

constexpr int kBuildFailed = -600;
constexpr int kOutOfMemory = -503;
constexpr int kStrategyNone = 0;
constexpr int kStrategyRelax = 1;
constexpr int kStrategyPair = 2;

// The strategy array's entry when it holds 0, 1 or 2, else the option.
int effectiveStrategy(const ZV_context *zc, int j) {
  const int32_t *set = zc->app_xIntvarStrategies;
  // An entry of 0 is a real choice and overrides the option: with the option at 1, entry 0 keeps
  // the variable integer, while an entry of -1 falls through to the option and relaxes it.
  if (set != nullptr && set[j] >= kStrategyNone && set[j] <= kStrategyPair) return set[j];
  return zc->options.mip_intvar_strategy;
}

// Only binaries can be paired; a general integer under strategy 2 stays integer. The result
// depends on the host's context alone, so the pair count taken before the clone exists agrees with
// the action array filled later.
int32_t actionOf(const ZV_context *zc, int j) {
  const int type = zc->app_xType != nullptr ? zc->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
  if (type != ZVL_VARTYPE_INTEGER && type != ZVL_VARTYPE_BINARY) return INTVAR_KEEP;
  const int strategy = effectiveStrategy(zc, j);
  if (strategy == kStrategyRelax) return INTVAR_RELAX;
  return type == ZVL_VARTYPE_BINARY && strategy == kStrategyPair ? INTVAR_PAIR : INTVAR_KEEP;
}

// The option lines appear only when the option itself is 1 or 2, since the changes may come from
// the strategy array alone.
void printCounts(ZV_context *zc, int relaxed, int paired) {
  if (relaxed + paired == 0) return;
  logMessage(zc, "\nModel with integer variables has been modified.\n");
  const int option = zc->options.mip_intvar_strategy;
  if (option == kStrategyRelax) logMessage(zc, "Option 'mip_intvar_strategy' is set to 'relax'.\n");
  if (option == kStrategyPair) logMessage(zc, "Option 'mip_intvar_strategy' is set to 'mpec'.\n");
  if (relaxed == 1) logMessage(zc, "Relaxing %d integer variable.\n", relaxed);
  if (relaxed > 1) logMessage(zc, "Relaxing %d integer variables.\n", relaxed);
  if (paired == 1) logMessage(zc, "Transforming %d binary variable to a complementarity constraint.\n", paired);
  if (paired > 1) logMessage(zc, "Transforming %d binary variables to complementarity constraints.\n", paired);
}

void setCloneOptions(const ZV_context *zc, ZV_context *clone) {
  const SolverOptions &h = zc->options;
  SolverOptions &o = clone->options;
  o.mip_intvar_strategy = kStrategyNone;
  o.datacheck = 0;
  // The clone's general time limits are cut to the mixed-integer one: with maxtime_real 600 and
  // mip_maxtime_real 100, it gets 100.
  o.ms_maxtime_real = std::min(h.ms_maxtime_real, h.mip_maxtime_real);
  o.maxtime_real = std::min(h.maxtime_real, h.mip_maxtime_real);
  o.maxtime = std::max(0.0, std::min(h.maxtime, h.mip_maxtime_real));
  // The clone's own strategies would send its solve here again.
  freeInts(&clone->app_xIntvarStrategies);
  // MINLPcheckIntvarStrategy answers 1 for any positive count, so both must be 0 along with the
  // option for the clone to be solved directly.
  clone->mipRelaxCount = 0;
  clone->mipMpecCount = 0;
}

// Clone-size arrays are allocated on the clone and host-size ones on the host, which fixes the
// order of release in MINLPintvarRelease. c, jac and hess stay unallocated when their size is 0.
void allocWorkArrays(MINLPintvarData *d, const MINLPintvarRecord &r) {
  ZV_context *clone = d->clone;
  ZV_context *zc = d->host;
  allocDoubles(clone, &d->x, static_cast<uint64_t>(r.cloneN));
  allocDoubles(clone, &d->lambda, static_cast<uint64_t>(r.cloneM) + r.cloneN);
  if (r.cloneM > 0) allocDoubles(clone, &d->c, static_cast<uint64_t>(r.cloneM));
  allocDoubles(clone, &d->objGrad, static_cast<uint64_t>(r.cloneN));
  if (r.cloneNnzJ > 0) allocDoubles(clone, &d->jac, static_cast<uint64_t>(r.cloneNnzJ));
  if (r.cloneNnzH > 0) allocDoubles(clone, &d->hess, static_cast<uint64_t>(r.cloneNnzH));
  allocDoubles(clone, &d->hessVec, static_cast<uint64_t>(r.cloneN));
  allocDoubles(zc, &d->hostX, static_cast<uint64_t>(r.n));
  allocDoubles(zc, &d->hostLambda, static_cast<uint64_t>(r.n) + r.m);
  allocInts(zc, &d->action, static_cast<uint64_t>(r.n));
}

// The partners, their rows x_j + y_t = 1, start values and multipliers
// (steps of the clone's builders); false when a builder call failed.
bool addPartners(ZV_context *zc, ZV_context *clone, const MINLPintvarData *d, int pairs) {
  // Host indices stay unchanged: the partner of pair t is variable n + t, and its row is m + t.
  const int n = zc->app_n, m = zc->app_m, n2 = n + pairs;
  std::vector<int> types(n, ZVL_VARTYPE_CONTINUOUS);
  if (zc->app_xType != nullptr) types.assign(zc->app_xType, zc->app_xType + n);
  std::vector<double> lo(zc->app_xLoBnds, zc->app_xLoBnds + n), up(zc->app_xUpBnds, zc->app_xUpBnds + n);
  std::vector<int> pairVars;
  for (int j = 0; j < n; ++j) {
    // A paired binary becomes continuous too. The row x + y = 1 and the complementarity of x and y
    // leave only x = 0 or x = 1.
    if (d->action[j] != INTVAR_KEEP) types[j] = ZVL_VARTYPE_CONTINUOUS;
    if (d->action[j] == INTVAR_PAIR) pairVars.push_back(j);
  }
  types.resize(n2, ZVL_VARTYPE_CONTINUOUS);
  lo.resize(n2, 0.0);
  up.resize(n2, 1.0);
  std::vector<int> newVars(pairs), newCons(pairs);
  // After the first failure, ok skips the remaining builder calls. The variables are added first
  // because the calls that set all bounds and types pass n2 entries.
  bool ok = pairs == 0 || ZV_add_vars(clone, pairs, newVars.data()) == 0;
  ok = ok && ZV_set_var_lobnds_all(clone, lo.data()) == 0 && ZV_set_var_upbnds_all(clone, up.data()) == 0;
  ok = ok && ZV_set_var_types_all(clone, types.data()) == 0;
  if (ok && pairs >= 1) {
    const std::vector<double> one(pairs, 1.0), coefs(2 * pairs, 1.0);
    std::vector<int> rows, cols;
    ok = ZV_add_cons(clone, pairs, newCons.data()) == 0 &&
         ZV_set_con_lobnds(clone, pairs, newCons.data(), one.data()) == 0 &&
         ZV_set_con_upbnds(clone, pairs, newCons.data(), one.data()) == 0;
    // With n = 4, m = 3 and pairs on variables 1 and 3, rows becomes 3, 3, 4, 4 and cols 1, 4, 3,
    // 5: x_1 + x_4 = 1 and x_3 + x_5 = 1.
    for (int t = 0; t < pairs; ++t) {
      rows.insert(rows.end(), {m + t, m + t});
      cols.insert(cols.end(), {pairVars[t], n + t});
    }
    ok = ok && ZV_add_con_linear_struct(clone, 2 * pairs, rows.data(), cols.data(), coefs.data()) == 0;
  }
  if (ok && zc->primalInitMissing == 0) {
    std::vector<double> x(zc->app_x, zc->app_x + n);
    // The partner starts where its row holds: a host start of 0.3 gives 0.7.
    for (int t = 0; t < pairs; ++t) x.push_back(1.0 - zc->app_x[pairVars[t]]);
    ok = ZV_set_var_primal_init_values_all(clone, x.data()) == 0;
  }
  if (ok && zc->dualInitMissing == 0) {
    // The host keeps its m row multipliers before its n variable multipliers; each part is split
    // off and extended with zeros for the new rows and partners.
    std::vector<double> cons(zc->app_l, zc->app_l + m), vars(zc->app_l + m, zc->app_l + m + n);
    cons.resize(m + pairs, 0.0);
    vars.resize(n2, 0.0);
    ok = ZV_set_con_dual_init_values_all(clone, cons.data()) == 0 &&
         ZV_set_var_dual_init_values_all(clone, vars.data()) == 0;
  }
  return ok;
}

// The host's pairs followed by (x_j, y_t): 0, -503 or -600.
int setPairs(const ZV_context *zc, ZV_context *clone, const MINLPintvarData *d, int pairs) {
  if (zc->app_ncc == 0 && pairs == 0) return 0;
  // The host's own pairs are handed over again with the new ones, so the call receives the whole
  // list at once.
  std::vector<int> first(zc->app_ccIndexList1, zc->app_ccIndexList1 + zc->app_ncc);
  std::vector<int> second(zc->app_ccIndexList2, zc->app_ccIndexList2 + zc->app_ncc);
  // t counts the paired variables in ascending j, as pairVars does in addPartners, so each x_j
  // meets the same partner here as in its row.
  for (int j = 0, t = 0; j < zc->app_n; ++j) {
    if (d->action[j] != INTVAR_PAIR) continue;
    first.push_back(j);
    second.push_back(zc->app_n + t++);
  }
  const int rc = ZVL_addcompcons(clone, static_cast<int>(first.size()), first.data(), second.data());
  if (rc == 0) return 0;
  return rc == kOutOfMemory ? kOutOfMemory : kBuildFailed;
}

// The host's declared linear variables, the partners linear too.
int setLinearVars(const ZV_context *zc, ZV_context *clone, int pairs) {
  if (zc->linearVarsSet == 0) return 0;
  const int32_t *flags = zc->app_xLinear;
  std::vector<int> linear;
  // Without a flag array the setting is still passed on, as a null pointer.
  if (flags != nullptr) {
    linear.assign(flags, flags + zc->app_n);
    linear.resize(zc->app_n + pairs, 1);
  }
  return ZVL_set_linearvars(clone, flags != nullptr ? linear.data() : nullptr) == 0 ? 0 : kBuildFailed;
}

// The partners are continuous variables the search added.
void markPartners(ZV_context *clone, int n, int pairs) {
  // Widened before the addition, so the sum is formed in 64 bits.
  const uint64_t n2 = static_cast<uint64_t>(n) + pairs;
  allocInts(clone, &clone->app_xMpecAux, n2);
  std::fill(clone->app_xMpecAux, clone->app_xMpecAux + n, 0);
  for (uint64_t k = n; k < n2; ++k) {
    setContinuousVarFlag(clone, static_cast<int32_t>(k), 1);
    clone->app_xMpecAux[k] = 1;
  }
}

}  // namespace

int MINLPcheckIntvarStrategy(ZV_context *zc) {
  SolverOptions &o = zc->options;
  // Choices made for single variables call for the reformulation even when the option is 0.
  const bool byCall = zc->mipRelaxCount > 0 || zc->mipMpecCount > 0;
  if (!byCall && o.mip_intvar_strategy != kStrategyRelax && o.mip_intvar_strategy != kStrategyPair) return 0;
  if (zc->leastSquares == 1 && o.mip_intvar_strategy == kStrategyPair) {
    logMessage(zc, "WARNING: Option mip_intvar_strategy=%d is not valid when solving a least-squares model.\n",
               kStrategyPair);
    logMessage(zc, "         This option setting will be ignored.\n");
    // The option itself is changed in the host's context, so later reads of it see no strategy.
    o.mip_intvar_strategy = kStrategyNone;
    return 0;
  }
  return 1;
}

MINLPintvarData *MINLPintvarCreate(ZV_context *zc) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(MINLPintvarData));
  auto *data = static_cast<MINLPintvarData *>(block);
  data->host = zc;
  // From here the context holds the object, so releaseIntvarObject can find it if a later step
  // throws.
  zc->mipIntvarData = data;
  return data;
}

int MINLPapplyIntvarStrategy(ZV_context *zc, MINLPintvarData *data) {
  int pairs = 0;
  // Pairs are counted first because the clone's sizes depend on them.
  for (int j = 0; j < zc->app_n; ++j) pairs += actionOf(zc, j) == INTVAR_PAIR ? 1 : 0;
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(MINLPintvarRecord));
  MINLPintvarRecord &r = *static_cast<MINLPintvarRecord *>(block);
  // Attached at once, so the record is released even when the cloning below fails.
  data->record = &r;
  r.n = zc->app_n;
  r.m = zc->app_m;
  r.nnzJ = zc->app_nnzJ;
  r.nnzH = zc->app_nnzH;
  r.cloneN = r.n + pairs;
  r.cloneM = r.m + pairs;
  // Each partner row adds two Jacobian entries and, being linear, none to the Hessian. With n =
  // 10, m = 4, nnzJ = 30 and 3 pairs, the clone has 13 variables, 7 rows and 36 Jacobian entries.
  r.cloneNnzJ = r.nnzJ + 2 * int64_t{pairs};
  r.cloneNnzH = r.nnzH;
  r.userParams = zc->userParams;
  // Messages of the clone reach the host's output while it is built.
  r.host = zc;
  ZV_context *clone = cloneSolverInstance(zc, MINLPintvarPuts, &r, &r, CLONE_INTVAR_REFORMULATION);
  if (clone == nullptr) return kBuildFailed;
  data->clone = r.clone = clone;
  copyModelAndParams(zc, clone, 1, 0, 0);
  copyParams(zc, clone);
  copyThreadParams(zc, clone);
  // Runs after the parameter copies so that the clone's own settings are the ones that last.
  setCloneOptions(zc, clone);
  // Must come before the loop below, which writes the action array allocated here.
  allocWorkArrays(data, r);
  int relaxed = 0;
  for (int j = 0; j < zc->app_n; ++j) {
    data->action[j] = actionOf(zc, j);
    relaxed += data->action[j] == INTVAR_RELAX ? 1 : 0;
  }
  printCounts(zc, relaxed, pairs);
  // Comes before setPairs and setLinearVars, which refer to the variables n + t created here.
  if (!addPartners(zc, clone, data, pairs)) return kBuildFailed;
  if (int rc = setPairs(zc, clone, data, pairs)) return rc;
  if (int rc = setLinearVars(zc, clone, pairs)) return rc;
  markPartners(clone, zc->app_n, pairs);
  // The record only borrows these arrays; MINLPintvarRelease frees them through data.
  r.hostX = data->hostX;
  r.hostLambda = data->hostLambda;
  r.action = data->action;
  return 0;
}
