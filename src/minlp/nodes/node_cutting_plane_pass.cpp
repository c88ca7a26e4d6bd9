// One cutting-plane pass over a solved node: candidates from the search's
// global cuts, the own Gomory and lift-and-project separators, the Cgl
// generators and the host's user-cut routine go through a local CutPool;
// the most efficacious, not too parallel ones join the node's cut list. The
// pass answers true when the node is done in this task (CglProbing found it
// infeasible, or the next pass was queued) and false when it added no cut.
#include "minlp/nodes/node_cutting_plane_pass.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "context/alloc.h"
#include "context/context.h"
#include "cuts/cut_drivers.h"
#include "cuts/pool.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/nodes/cgl_generators.h"
#include "minlp/nodes/cut_pool.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/sub_solve_checks.h"

namespace zorvan {

namespace {

constexpr double kMaxParallelism = 0.9;
constexpr std::int32_t kOwnPoolSize = 1024;

// The own separators' pool of one pass, released on every way out.
struct OwnPool {
  explicit OwnPool(ZV_context *solved) : pool(poolCreate(solved, nullptr, CUTS_POOL_OWN, kOwnPoolSize)) {}
  ~OwnPool() {
    poolFree(pool);
    freeBytes(reinterpret_cast<void **>(&pool));
  }
  OwnPool(const OwnPool &) = delete;
  OwnPool &operator=(const OwnPool &) = delete;
  CUTSpool *pool;
};

// The candidates of one pass: the pool, and what the dynamic data counts.
struct Candidates {
  NodeTask &task;
  NodeTaskDynamicData &data;
  CutPool pool;
  bool root;

  // A candidate made by this pass: counted as generated, pooled and, at the
  // root, kept for the search's global cuts whether pooled or not.
  void offer_generated(std::shared_ptr<const Cut> cut) {
    CutStatistics &record = data.cut_statistics[static_cast<std::size_t>(cut->cut_type)];
    if (root) record.RootGenerated += 1;
    record.TreeGenerated += 1;
    pool.add(cut);
    if (root) data.new_global_cuts.push_back(std::move(cut));
  }
};

void collect_own_separator_cuts(Candidates &c, ZV_context *main_context, ZV_context *solved) {
  const OwnPool own(solved);
  (void)CUTSgenerateAtNode(main_context, solved, c.root ? 1 : 0, own.pool, solved->app_x, solved->app_l, nullptr, 1);
  const std::int32_t *order = poolGetCutOrder(own.pool);
  for (std::int32_t p = 0; p < poolGetNumCuts(own.pool); ++p) {
    const std::int32_t id = order[p];
    const std::int32_t nnz = poolGetCutNnz(own.pool, id);
    if (nnz == 0) continue;
    const CutType type = cut_type_of_family(poolGetCutFamily(own.pool, id));
    // These families come from the Cgl generators.
    if (type == CUT_KNAPSACK || type == CUT_CLIQUE || type == CUT_MIXED_INTEGER_ROUNDING || type == CUT_ZERO_HALF)
      continue;
    const std::int64_t start = poolGetCutStarts(own.pool)[id];
    const std::int32_t *indices = poolGetCutIndices(own.pool) + start;
    const double *coefs = poolGetCutCoefs(own.pool) + start;
    c.offer_generated(std::make_shared<const Cut>(type, std::vector<std::int32_t>(indices, indices + nnz),
                                                  std::vector<double>(coefs, coefs + nnz),
                                                  poolGetCutLoBnd(own.pool, id), poolGetCutUpBnd(own.pool, id)));
  }
}

// False when CglProbing found the node infeasible.
bool collect_cgl_cuts(Candidates &c, ZV_context *main_context, ZV_context *solved, OsiClpSolverInterface &lp,
                      bool is_sub_solve_lp) {
  for (const CglGenerator generator : planned_cgl_generators(main_context->options, c.root, is_sub_solve_lp)) {
    const OsiCuts found = run_cgl_generator(generator, lp);
    for (int k = 0; k < found.sizeRowCuts(); ++k) {
      const OsiRowCut &row = *found.rowCutPtr(k);
      if (generator == CglGenerator::Probing && is_probing_infeasibility(row)) return false;
      std::shared_ptr<const Cut> cut;
      try {
        cut = std::make_shared<const Cut>(solved, row, cut_type_of(generator));
      } catch (const UnmappedColumnError &) {
        continue;  // a row on the node LP's objective column
      }
      if (c.root) check_cut_against_reference(c.task, *cut);
      c.offer_generated(std::move(cut));
    }
  }
  return true;
}

void collect_user_cuts(Candidates &c, ZV_context *main_context, ZV_context *solved) {
  if (main_context->mipUserCutsCallback == nullptr) return;
  const std::int32_t rows_before = solved->app_m;
  (void)call_row_routine(main_context, solved, main_context->mipUserCutsCallback, main_context->mipUserCutsUserParams,
                         "check_lazy_constraints");
  for (std::int32_t row = rows_before; row < solved->app_m; ++row) {
    auto cut = std::make_shared<const Cut>(solved, row, CUT_USER);
    check_cut_against_reference(c.task, *cut);
    c.offer_generated(std::move(cut));
  }
}

bool too_parallel(const Cut &candidate, const CutList &cuts) {
  for (const auto &cut : cuts)
    if (cut && candidate.parallelism(*cut) > kMaxParallelism) return true;
  return false;
}

}  // namespace

CutType cut_type_of_family(std::int32_t family) {
  switch (family) {
    case CUTS_FAMILY_KNAPSACK:
      return CUT_KNAPSACK;
    case CUTS_FAMILY_ZERO_HALF:
      return CUT_ZERO_HALF;
    case CUTS_FAMILY_GOMORY:
      return CUT_GOMORY;
    case CUTS_FAMILY_CLIQUE:
      return CUT_CLIQUE;
    case CUTS_FAMILY_MIR:
      return CUT_MIXED_INTEGER_ROUNDING;
    case CUTS_FAMILY_LIFT_PROJECT:
      return CUT_LIFT_AND_PROJECT;
    default:
      throw std::runtime_error("Unknown cut family: '" + std::to_string(family) + "'");
  }
}

CutList select_cuts(const CutList &sorted, CutList &cuts, std::int64_t nonzero_limit) {
  CutList selected;
  std::int64_t nonzeros = 0;
  for (const auto &candidate : sorted) {
    if (candidate->variable_indices.empty() || too_parallel(*candidate, cuts)) continue;
    if (nonzeros > nonzero_limit) break;
    cuts.push_back(candidate);
    selected.push_back(candidate);
    nonzeros += static_cast<std::int64_t>(candidate->variable_indices.size());
  }
  return selected;
}

bool NodeTask::cutting_plane_pass(NodeTaskDynamicData &data, ZV_context *solved, OsiClpSolverInterface &lp,
                                  bool is_sub_solve_lp, CutList &cuts, const std::shared_ptr<Solution> &incumbent) {
  ZV_context *main_context = get_machine().context_;
  const auto &stamp = static_cast<const TimeStampData &>(*data.time_stamp_data);
  Candidates c{*this, data, CutPool(solved), is_root()};
  for (const auto &cut : stamp.cuts) {
    check_cut_against_reference(*this, *cut);
    c.pool.add(cut);
  }
  collect_own_separator_cuts(c, main_context, solved);
  if (!collect_cgl_cuts(c, main_context, solved, lp, is_sub_solve_lp)) {
    NodeNLPBB &node = *get_node_shared();
    const std::lock_guard<std::mutex> lock(node.mutex_);
    node.bound = worst_value(main_context);
    return true;
  }
  collect_user_cuts(c, main_context, solved);

  CutList candidates = c.pool.get_cuts();
  sort_by_efficacy(candidates, solved);
  const CutList selected = select_cuts(candidates, cuts, main_context->app_nnzJ);
  for (const auto &cut : selected) {
    CutStatistics &record = data.cut_statistics[static_cast<std::size_t>(cut->cut_type)];
    if (c.root) record.RootAdded += 1;
    record.TreeAdded += 1;
  }
  if (c.root) data.root_cut_passes += 1;
  if (selected.empty()) return false;

  get_node_shared()->add_cut_pass(cuts);
  data.counts_as_node = false;  // the node lives on in the next pass
  schedule_heuristics(data, solved, incumbent, false);
  add_task(std::make_unique<NodeTask>(*this, get_node_shared(), parameters.cutting_plane_round + 1, solved->app_x, 0));
  return true;
}

}  // namespace zorvan
