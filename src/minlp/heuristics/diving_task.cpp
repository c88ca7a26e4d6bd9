// The diving task: a mixed-integer sub-solve of the node's sub-problem with
// depth-first selection, a diving branching rule (kinds 4 to 8), almost
// everything else off, and a stop at its first improving integer-feasible
// point; its incumbent is a solution tagged with the kind's code. Every run
// publishes one call in the kind's statistics row.
#include "minlp/heuristics/diving_task.h"

#include <memory>
#include <string>
#include <utility>

#include "context/context.h"
#include "minlp/branching/diving_branching.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/time_stamp_data.h"
#include "minlp/heuristics/sub_mip.h"
#include "minlp/nodes/free_context.h"

namespace zorvan {

namespace {

// The kinds from kFirstKind to kLastKind are consecutive, which both the range test and the index
// into the code table rely on.
constexpr std::int32_t kFirstKind = ZV_MIP_BRANCH_LESSFRAC;
constexpr std::int32_t kLastKind = ZV_MIP_BRANCH_LINESEARCH;
constexpr int kDiveNodeLimit = 10000;
constexpr int kOff = 0;
constexpr int kRoundingNlpAlways = 4;
constexpr int kSelectDepthFirst = 1;

bool is_diving_kind(std::int32_t kind) { return kind >= kFirstKind && kind <= kLastKind; }

// Maps a kind to its solution tag by its offset from kFirstKind: kind 4 takes entry 0, "FDIV", and
// kind 7 takes entry 3, "GDIV". The table must keep one entry per kind in the order of the
// constants; the range check guards the index.
std::string diving_code(std::int32_t kind) {
  static const char *const codes[] = {"FDIV", "VDIV", "CDIV", "GDIV", "LDIV"};
  return is_diving_kind(kind) ? codes[kind - kFirstKind] : "";
}

void set_dive_options(ZV_context *sub, const ZV_context *main_context, std::int32_t kind) {
  // Return codes are dropped, so an option the sub-context rejects keeps its earlier value and the
  // dive goes on.
  const auto set = [sub](int id, int value) { (void)ZV_set_int_param(sub, id, value); };
  set(ZV_PARAM_MIP_MAXNODES, kDiveNodeLimit);
  set(ZV_PARAM_MIP_RESTART, kOff);
  // Switches off cuts and the sub-solve's own heuristics, diving among them, so that a dive does
  // not start further dives.
  for (const int id : {ZV_PARAM_MIP_CLIQUE, ZV_PARAM_MIP_KNAPSACK, ZV_PARAM_MIP_MIR, ZV_PARAM_MIP_ZEROHALF,
                       ZV_PARAM_MIP_GOMORY, ZV_PARAM_MIP_CUT_FLOWCOVER, ZV_PARAM_MIP_CUT_PROBING,
                       ZV_PARAM_MIP_HEUR_FEASPUMP, ZV_PARAM_MIP_HEUR_MPEC, ZV_PARAM_MIP_HEUR_MISQP,
                       ZV_PARAM_MIP_HEUR_LNS, ZV_PARAM_MIP_HEUR_DIVING})
    set(id, kOff);
  set(ZV_PARAM_MIP_ROUNDING, kRoundingNlpAlways);
  set(ZV_PARAM_MIP_BRANCHRULE, kind);
  set(ZV_PARAM_MIP_SELECTRULE, kSelectDepthFirst);
  set(ZV_PARAM_MIP_TERMINATE, ZV_MIP_TERMINATE_HEURISTIC);
  // Comes last, so an option that the common settings also touch ends with their value.
  set_sub_mip_common_options(sub, main_context);
}

}  // namespace

// The base receives diving_code(kind) rather than code_, because members are constructed after the
// bases. Both points are copied, so the caller's arrays need not outlive this call; a null
// reference point stays null.
DivingTask::DivingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                       ZV_context *solved, std::int32_t kind, const double *reference_point)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "", diving_code(kind)),
      code_(diving_code(kind)),
      point_(copy_variable_vector(get_machine().context_, solved->app_x)),
      reference_point_(reference_point != nullptr ? copy_variable_vector(get_machine().context_, reference_point)
                                                  : nullptr),
      kind_(kind) {}

// Restart 1, node id 7, round 2 and kind 4 give "1_7_2_FDIV"; a kind without a code leaves the
// name ending in an underscore.
std::string DivingTask::get_name() const {
  const bnblib::AbstractNode *node = get_node();
  return std::to_string(get_task_info().restart_index) + "_" + (node != nullptr ? node->get_string_id() : "") + "_" +
         std::to_string(parameters.cutting_plane_round) + "_" + code_;
}

void DivingTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  OwnedContext sub;
  // The callback configures the clone before it is solved. The cutoff is taken from the best known
  // solution when the task runs, not when it was created.
  const bool found = solve_sub_mip(data, sub, [&](ZV_context *clone) {
    // Just these two kinds are given the reference point as a guide. Without one they still dive,
    // with no guide point set here.
    const bool guided = kind_ == ZV_MIP_BRANCH_GUIDED || kind_ == ZV_MIP_BRANCH_LINESEARCH;
    if (guided && reference_point_ != nullptr) set_guide_point(clone, reference_point_.get());
    (void)ZV_set_var_primal_init_values_all(clone, point_.get());
    set_dive_options(clone, main_context, kind_);
    set_sub_mip_cutoff(clone, best_known_solution(data), "Diving");
  });
  // The solution is built from sub while that context is still in scope, and it must be in data
  // before either publishing call below merges the record.
  if (found) data.solutions.push_back(std::make_shared<Solution>(main_context, sub.context, code_, 0));
  if (is_diving_kind(kind_)) {
    // Rows 4 to 8 of the heuristic statistics are the diving kinds.
    publish(data, static_cast<HeuristicIndex>(kind_));
    // Leaves here so that the solutions are not published a second time below.
    return;
  }
  // A kind outside the diving range has no statistics row to index, so its solutions are published
  // without one.
  publish_solutions(data);
}

std::unique_ptr<ZorvanTask> new_diving_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                            Counter cutting_plane_round, ZV_context *solved, std::int32_t kind,
                                            const double *reference_point) {
  // Unlike the dichotomic rounding factory this one tests nothing beforehand and does not return
  // null.
  return std::make_unique<DivingTask>(creator, std::move(node), cutting_plane_round, solved, kind, reference_point);
}

}  // namespace zorvan
