// The heuristic scheduling of a node pass: the counts of its point, the
// scheduling table, and the tasks made through the factory slots and queued
// under the pass. Off the root each heuristic fires on the passes whose
// position is a multiple of its period.
#include "minlp/nodes/heuristic_scheduling.h"

#include <utility>

#include "context/context.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/task_factories.h"
#include "minlp/driver/variable_type.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "minlp/heuristics/rounding_procedures.h"
#include "minlp/nodes/node_nlpbb.h"

namespace zorvan {

namespace {

// A free integer variable this close to an integer counts as near.
constexpr double kNearIntegerDistance = 0.01;
// The cutting_plane_round of a node's first pass; tasks queued from that pass get round 0, as next
// is round + 1.
constexpr Counter kFirstPassRound = -1;
constexpr std::int32_t kNonConvex = -1;

// Positions between two runs of a heuristic off the root.
constexpr std::int64_t kPumpPeriod = 503;
// The periods are distinct primes, so two heuristics rarely fall on the same pass: 53 and 503
// share position 0 and then first meet at 26659.
constexpr std::int64_t kMpecPeriod = 53;
constexpr std::int64_t kFractionalDivingPeriod = 1009;
constexpr std::int64_t kVectorLengthDivingPeriod = 1409;
constexpr std::int64_t kCoefficientDivingPeriod = 1201;
constexpr std::int64_t kGuidedDivingPeriod = 1117;
constexpr std::int64_t kLineSearchDivingPeriod = 1301;

// Bits of mip_heuristic_diving and mip_heuristic_lns.
constexpr std::int32_t kFractionalDivingBit = 1;
// The bits combine freely: a mip_heuristic_diving of 5 turns on fractional and coefficient diving.
constexpr std::int32_t kVectorLengthDivingBit = 2;
constexpr std::int32_t kCoefficientDivingBit = 4;
constexpr std::int32_t kGuidedDivingBit = 8;
constexpr std::int32_t kLineSearchDivingBit = 16;
constexpr std::int32_t kRensBit = 1;
constexpr std::int32_t kRinsBit = 2;

constexpr std::int32_t kOn = 1;
constexpr std::int32_t kRoundingSometimes = 3;

// The diving kind of a table entry.
std::int32_t diving_kind(ScheduledHeuristic heuristic) {
  // The kind is the enumerator's distance from FractionalDiving plus 4, so FractionalDiving itself
  // gives 4. Reordering the diving enumerators would change the kind that make_diving_task
  // receives.
  return static_cast<std::int32_t>(heuristic) - static_cast<std::int32_t>(ScheduledHeuristic::FractionalDiving) + 4;
}

// Climbs the father links to the node that has none; a null node stays null. The cast requires
// every ancestor to be a NodeNLPBB.
const NodeNLPBB *root_of(const NodeNLPBB *node) {
  while (node != nullptr && node->father != nullptr) node = static_cast<const NodeNLPBB *>(node->father.get());
  return node;
}

}  // namespace

// One walk over the integer variables collects all the counts that plan_heuristics compares. Both
// contexts, the MIP start and the incumbent are read at the same index j, so they must number the
// variables alike.
SchedulingInput count_scheduling_input(ZV_context *main_context, ZV_context *solved, const Solution *incumbent) {
  SchedulingInput input;
  input.incumbent = incumbent != nullptr;
  const double *mip_start = main_context->app_xMipStart;
  input.mip_start = mip_start != nullptr;
  const double tol = main_context->options.mip_integer_tol;
  const double *x = solved->app_x;
  for (std::int32_t j = 0; j < solved->app_n; ++j) {
    const std::int32_t type = main_context->app_xType != nullptr ? main_context->app_xType[j] : 0;
    if (!is_integer_type(type)) continue;
    input.integers += 1;
    if (type == ZVL_VARTYPE_INTEGER) input.general_integers = true;
    const double distance = distance_to_integer(x[j]);
    const double nearest = round_to_nearest(x[j]);
    // Counted before the fixed variables are skipped, because this count is later compared with
    // all integer variables and not just the free ones. The point must also be integral within the
    // tolerance here, which is a different limit from kNearIntegerDistance.
    if (mip_start != nullptr && distance <= tol && nearest == round_to_nearest(mip_start[j]))
      input.mip_start_agree += 1;
    if (is_variable_fixed(solved, j)) continue;
    input.free += 1;
    // The negated comparison also skips a distance that is not a number.
    if (!(distance <= kNearIntegerDistance)) continue;
    input.near += 1;
    // Reached only by free variables near an integer, so agree never exceeds near.
    if (incumbent != nullptr && nearest == round_to_nearest(incumbent->x[static_cast<std::size_t>(j)]))
      input.agree += 1;
  }
  return input;
}

// Depends on the options and the counts alone. The order of the tests is the order of the plan,
// and so the order in which the tasks are queued.
std::vector<ScheduledHeuristic> plan_heuristics(const SolverOptions &options, const SchedulingInput &input) {
  // On a root pass the position does not matter; on other passes position 0 satisfies every
  // period.
  const auto every = [&input](std::int64_t period) { return input.root_pass || input.position % period == 0; };
  const std::int32_t diving = options.mip_heuristic_diving;
  const std::int32_t lns = options.mip_heuristic_lns;
  // This asks for the root node, not for a root pass, so the dichotomic pair is planned on every
  // root pass that gets as far as planning, including those between cutting rounds.
  const bool dichotomic = options.mip_rounding == kRoundingSometimes && input.root;
  std::vector<ScheduledHeuristic> plan;
  const auto add_if = [&plan](bool condition, ScheduledHeuristic heuristic) {
    if (condition) plan.push_back(heuristic);
  };
  add_if(dichotomic, ScheduledHeuristic::DichotomicRoundingUp);
  add_if(dichotomic, ScheduledHeuristic::DichotomicRoundingDown);
  add_if(options.mip_heuristic_feaspump == kOn && every(kPumpPeriod), ScheduledHeuristic::FeasibilityPump);
  add_if(options.mip_heuristic_mpec == kOn && !input.general_integers && every(kMpecPeriod), ScheduledHeuristic::Mpec);
  // Local search has no period and therefore never runs off the root.
  add_if(options.mip_heuristic_localsearch == kOn && input.root_pass, ScheduledHeuristic::LocalSearch);
  add_if((diving & kFractionalDivingBit) != 0 && every(kFractionalDivingPeriod), ScheduledHeuristic::FractionalDiving);
  add_if((diving & kVectorLengthDivingBit) != 0 && every(kVectorLengthDivingPeriod),
         ScheduledHeuristic::VectorLengthDiving);
  add_if((diving & kCoefficientDivingBit) != 0 && every(kCoefficientDivingPeriod),
         ScheduledHeuristic::CoefficientDiving);
  // The incumbent condition is needed beyond the option, since the scheduler dereferences the
  // incumbent when it builds this task.
  add_if((diving & kGuidedDivingBit) != 0 && input.incumbent && every(kGuidedDivingPeriod),
         ScheduledHeuristic::GuidedDiving);
  // Uses the period directly instead of the every helper, because this dive is excluded at the
  // root and takes the root's point as a reference.
  add_if((diving & kLineSearchDivingBit) != 0 && !input.root && input.position % kLineSearchDivingPeriod == 0,
         ScheduledHeuristic::LineSearchDiving);
  // Integer division with a strict comparison demands more than half: 7 free variables need 4 near
  // ones, and 8 need 5. With no free variable the test is 0 < 0, so nothing is planned.
  add_if((lns & kRensBit) != 0 && input.free / 2 < input.near, ScheduledHeuristic::Rens);
  add_if((lns & kRinsBit) != 0 && input.incumbent && input.free / 2 < input.agree,
         ScheduledHeuristic::RinsFromIncumbent);
  // Here the majority is taken over all integer variables, fixed ones included, to match how
  // mip_start_agree is counted.
  add_if((lns & kRinsBit) != 0 && input.mip_start && input.integers / 2 < input.mip_start_agree,
         ScheduledHeuristic::RinsFromMipStart);
  return plan;
}

void schedule_heuristics(ZorvanTask &node_task, ZorvanTask::DynamicData &data, ZV_context *solved,
                         const std::shared_ptr<Solution> &incumbent, bool final_pass) {
  MachineGlobalData &machine = node_task.get_machine();
  ZV_context *main_context = machine.context_;
  const auto *node = static_cast<const NodeNLPBB *>(node_task.get_node());
  const bool root = node != nullptr && node->father == nullptr;
  const Counter restart_index = node_task.get_task_info().restart_index;
  const auto &started = static_cast<const TimeStampData &>(*data.time_stamp_data);
  // Before any restart, a node below the root gets heuristics only if the convexity status in its
  // time-stamp data is non-convex. The return comes before the counting, so other nodes do not pay
  // for it.
  if (restart_index == 0 && started.convexity_status != kNonConvex && !root) return;

  const Counter round = node_task.parameters.cutting_plane_round;
  SchedulingInput input = count_scheduling_input(main_context, solved, incumbent.get());
  input.root = root;
  // The first and the final pass at the root count as root passes. With restarts on and
  // restart_index 1 the first pass does not, so the heuristics with a period then depend on their
  // position, and local search waits for the final pass.
  input.root_pass = root && (round == kFirstPassRound || final_pass) &&
                    !(main_context->options.mip_restart == kOn && round == kFirstPassRound && restart_index == 1);
  input.position = machine.get_running_task_position(&node_task);

  const std::shared_ptr<bnblib::AbstractNode> &shared = node_task.node;
  const Counter next = round + 1;
  for (const ScheduledHeuristic heuristic : plan_heuristics(main_context->options, input)) {
    std::unique_ptr<ZorvanTask> task;
    switch (heuristic) {
      case ScheduledHeuristic::DichotomicRoundingUp:
      case ScheduledHeuristic::DichotomicRoundingDown:
        // The last argument tells the two directions apart: 0 rounds up and 1 rounds down.
        task = make_dichotomic_rounding_task(node_task, data, shared, next, solved,
                                             heuristic == ScheduledHeuristic::DichotomicRoundingUp ? 0 : 1);
        break;
      case ScheduledHeuristic::FeasibilityPump:
        task = make_feasibility_pump_task(node_task, shared, next, solved->app_x);
        break;
      case ScheduledHeuristic::Mpec:
        task = make_mpec_task(node_task, shared, next, solved);
        break;
      case ScheduledHeuristic::LocalSearch: {
        LocalSearchParameters parameters;
        // Local search starts from the rounded relaxation point, not from the fractional one that
        // the feasibility pump receives.
        parameters.startPoint = round_point(solved, solved->app_x);
        task = make_node_local_search_task(node_task, parameters);
        break;
      }
      case ScheduledHeuristic::FractionalDiving:
      case ScheduledHeuristic::VectorLengthDiving:
      case ScheduledHeuristic::CoefficientDiving:
        task = make_diving_task(node_task, shared, next, solved, diving_kind(heuristic), nullptr);
        break;
      case ScheduledHeuristic::GuidedDiving:
        // The plan contains this entry only when an incumbent exists, so the pointer is not null
        // here; the same holds for RinsFromIncumbent below.
        task = make_diving_task(node_task, shared, next, solved, diving_kind(heuristic), incumbent->x.data());
        break;
      case ScheduledHeuristic::LineSearchDiving: {
        const NodeNLPBB *top = root_of(node);
        // The reference point comes from the context stored at the root. If the root holds none,
        // the dive is still created, with a null reference point.
        const double *root_point =
            top != nullptr && top->stored_context != nullptr ? top->stored_context->app_x : nullptr;
        task = make_diving_task(node_task, shared, next, solved, diving_kind(heuristic), root_point);
        break;
      }
      case ScheduledHeuristic::Rens:
        task = make_rens_task(node_task, shared, next, solved);
        break;
      case ScheduledHeuristic::RinsFromIncumbent:
        task = make_rins_task(node_task, shared, next, solved, incumbent->x.data());
        break;
      case ScheduledHeuristic::RinsFromMipStart:
        task = make_rins_task(node_task, shared, next, solved, main_context->app_xMipStart);
        break;
    }
    // A factory may hand back no task, and then nothing is queued for that heuristic.
    if (task) node_task.add_task(std::move(task));
  }
}

}  // namespace zorvan
