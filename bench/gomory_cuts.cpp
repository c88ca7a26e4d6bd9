// One round of Gomory cuts from the simplex tableau against CglGMI on the
// same Clp model: a random covering MILP of n columns (half of them integer
// in [0, 10]) and n / 2 rows a . x >= b of eight entries, relaxed in a node
// clone and solved by the dual simplex; then one round of ours (CUTSaddGomory and
// CUTSaddStoredGomory into a pool) and of CglGMI through an
// OsiClpSolverInterface over the clone's Clp model (re-solved once from its
// optimal basis, so that the interface knows it), each timed per round.
// Counters: cuts, the cuts a round hands out; stored, the rows our
// derivation stored before its acceptance tests.
#include <benchmark/benchmark.h>

#include <coin/CglGMI.hpp>
#include <coin/OsiClpSolverInterface.hpp>
#include <coin/OsiCuts.hpp>

#include <map>
#include <memory>
#include <vector>

#include "context/alloc.h"
#include "context/clone.h"
#include "context/model_finalize.h"
#include "cuts/gomory_cuts.h"
#include "cuts/pool.h"
#include "lp/clp_handle.h"
#include "zorvan.h"

namespace {

constexpr int kRowEntries = 8;

struct Draws {
  uint32_t s;
  uint32_t next() {
    s = (1103515245u * s + 12345u) & 0x7fffffffu;
    return s >> 8;
  }
};

// The parent with the model, its node clone solved with a Gomory request.
struct SolvedClone {
  ZV_context *parent = nullptr;
  ZV_context *clone = nullptr;
  ~SolvedClone() {
    ZV_free(&clone);
    ZV_free(&parent);
  }
};

void buildRandomMilp(ZV_context *zc, int n, uint32_t seed) {
  Draws d{seed};
  const int m = n / 2;
  ZV_add_vars(zc, n, nullptr);
  std::vector<double> lo(n, 0.0), up(n, 10.0), cost(n);
  std::vector<int> types(n), all(n);
  for (int j = 0; j < n; ++j) {
    types[j] = j % 2 == 0 ? ZVL_VARTYPE_INTEGER : ZVL_VARTYPE_CONTINUOUS;
    cost[j] = 1.0 + d.next() % 20;
    all[j] = j;
  }
  ZV_set_var_lobnds_all(zc, lo.data());
  ZV_set_var_upbnds_all(zc, up.data());
  ZV_set_var_types_all(zc, types.data());
  ZV_set_obj_goal(zc, 0);
  ZV_add_obj_linear_struct(zc, n, all.data(), cost.data());
  ZV_add_cons(zc, m, nullptr);
  std::vector<int> rows, cols;
  std::vector<double> coefs, caps(m, 0.0);
  for (int i = 0; i < m; ++i) {
    for (int k = 0; k < kRowEntries; ++k) {
      const double c = 1.0 + d.next() % 9;
      rows.push_back(i);
      cols.push_back(static_cast<int>(d.next() % static_cast<uint32_t>(n)));
      coefs.push_back(c);
      caps[i] += 1.7 * c;
    }
  }
  ZV_set_con_lobnds_all(zc, caps.data());
  ZV_add_con_linear_struct(zc, static_cast<int64_t>(coefs.size()), rows.data(), cols.data(), coefs.data());
}

SolvedClone *solvedClone(int n) {
  static std::map<int, std::unique_ptr<SolvedClone>> cache;
  std::unique_ptr<SolvedClone> &slot = cache[n];
  if (slot) return slot.get();
  slot = std::make_unique<SolvedClone>();
  ZV_new(&slot->parent);
  ZV_context *p = slot->parent;
  buildRandomMilp(p, n, 2024u + static_cast<uint32_t>(n));
  finalizeModelStore(p);
  p->modelChangeLevel = -1;
  allocInts(p, &p->app_xTypeSaved, static_cast<uint64_t>(n));
  std::copy(p->app_xType, p->app_xType + n, p->app_xTypeSaved);
  ZV_context *c = cloneSolverInstance(p, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  copyModelAndParams(p, c, 0, 0, 0);
  c->linearMipNode = 1;
  ZV_set_int_param_by_name(c, "outlev", 0);
  ZV_set_int_param_by_name(c, "scale", 0);
  ZV_set_int_param_by_name(c, "lp_algorithm", 2);
  ZV_set_int_param_by_name(c, "bar_maxcrossit", 5);
  c->gomoryRequest = 1;
  ZV_solve(c);
  slot->clone = c;
  return slot.get();
}

// A round: the derivation and the move of the cuts that pass the
// acceptance tests into a pool.
void BM_TableauGomory(benchmark::State &state) {
  SolvedClone *s = solvedClone(static_cast<int>(state.range(0)));
  ZV_context *c = s->clone;
  int stored = 0, moved = 0;
  for (auto _ : state) {
    if (CUTSaddGomory(c) != 0) state.SkipWithError("no derivation");
    CUTSpool *pool = poolCreate(c, nullptr, CUTS_POOL_OWN, 100);
    CUTSaddStoredGomory(c, c, pool);
    stored = c->numGomoryCuts;
    moved = poolGetNumCuts(pool);
    poolFree(pool);
    void *record = pool;
    freeBytes(&record);
  }
  state.counters["stored"] = stored;
  state.counters["cuts"] = moved;
}

void BM_CglGMI(benchmark::State &state) {
  SolvedClone *s = solvedClone(static_cast<int>(state.range(0)));
  ZV_context *c = s->clone;
  OsiClpSolverInterface si(c->lpClpHandle->model, false);
  std::vector<int32_t> types(static_cast<size_t>(c->pre_n) + 1);
  CUTSpresolvedIntegrality(c, types.data());
  for (int32_t j = 0; j < c->pre_n; ++j) {
    if (types[j] != 0) si.setInteger(j);
  }
  si.messageHandler()->setLogLevel(0);
  si.resolve();  // from the optimal basis: the interface then knows the basis is optimal
  CglGMI gmi;
  int cuts = 0;
  for (auto _ : state) {
    OsiCuts found;
    gmi.generateCuts(si, found);
    cuts = found.sizeRowCuts();
  }
  state.counters["cuts"] = cuts;
}

}  // namespace

BENCHMARK(BM_TableauGomory)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CglGMI)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
