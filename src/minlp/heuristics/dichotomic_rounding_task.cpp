// Dichotomic rounding: the fixed-integer solves of the all-one-way rounding
// R(0) and the nearest rounding R(0.5) of the root point, then a bisection
// of the threshold t that solves only roundings differing from both ends;
// every feasible solve gives a solution ("DURD" up, "DDRD" down). The
// presolve test refuses a direction whose R(0) presolve proves infeasible.
#include "minlp/heuristics/dichotomic_rounding_task.h"

#include <utility>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/rounding_procedures.h"
#include "zorvan_params.h"

namespace zorvan {

namespace {

// Zero rounds up and any other direction rounds down, here and wherever direction_ is compared.
constexpr int kUp = 0;
constexpr double kAllOneWay = 0.0;  // every fractional variable one way
constexpr double kAllNearest = 0.5;  // every variable to its nearest integer
// nlp_algorithm value that ends the solve after presolve.
constexpr int kPresolveOnly = -1;
// Presolve's answers for an infeasible problem.
constexpr int kPresolveInfeasibleCodes[] = {-200, -204, -205};

// R(threshold) of x on the main context in direction.
std::vector<double> round_with_threshold(ZV_context *main_context, const double *x, int direction, double threshold) {
  // The rounding reads its variables from the main context, so x must be a point in the main
  // context's variable order.
  return direction == kUp ? round_point_up_beyond_threshold(main_context, x, threshold)
                          : round_point_down_beyond_threshold(main_context, x, threshold);
}

}  // namespace

// As the most derived constructor, this one has to initialise the virtual base
// bnblib::AbstractTask itself. The point is copied from solved here and the pointer is not kept,
// so run_task works from point_ alone.
DichotomicRoundingTask::DichotomicRoundingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                               Counter cutting_plane_round, ZV_context *solved, int direction)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "", direction == kUp ? "DURD" : "DDRD"),
      point_(copy_variable_vector(creator.get_machine().context_, solved->app_x)),
      direction_(direction) {}

// Runs inside the creator's pass, before any task exists, with the creator's run record as data.
// True means just that presolve did not answer one of the infeasible codes; it does not promise
// that the rounding has a feasible solve.
bool DichotomicRoundingTask::test_rounding(ZorvanTask::DynamicData &data, ZV_context *solved, int direction) {
  ZV_context *main_context = data.task->get_machine().context_;
  OwnedContext sub;
  build_context(sub.context, data, {});
  const std::vector<double> rounded = round_with_threshold(main_context, solved->app_x, direction, kAllOneWay);
  fix_integer_variables(sub.context, rounded.data());
  relax_integrality(sub.context);
  (void)ZV_set_int_param(sub.context, ZV_PARAM_NLP_ALGORITHM, kPresolveOnly);
  // With the algorithm set to presolve only, the code is presolve's answer. It is kept in a local
  // because the context is freed before the comparison.
  const int code = ZV_solve(sub.context);
  free_context(sub.context);
  for (const int infeasible : kPresolveInfeasibleCodes)
    if (code == infeasible) return false;
  // Any other code, a failed solve included, lets the direction through; the task then finds out
  // by solving R(0) itself.
  return true;
}

// Each call solves a fresh sub-context whose integer variables are fixed at point, which leaves
// the continuous ones to optimise. point is captured by reference, so it must stay unchanged
// during the solve.
bool DichotomicRoundingTask::solve_rounding(ZorvanTask::DynamicData &data, const std::vector<double> &point) {
  OwnedContext sub;
  const int code = solve_subproblem(data, sub, [&point](ZV_context *fixed) {
    fix_integer_variables(fixed, point.data());
    relax_integrality(fixed);
  });
  // Recording reads the solved sub-context, so it has to come before free_context.
  const bool found = record_if_feasible(data, sub.context, code, direction_ == kUp ? "DURD" : "DDRD");
  free_context(sub.context);
  return found;
}

// Merges the whole run record in one update of the targeted time stamp, so solutions found during
// the bisection wait in data until run_task ends.
void DichotomicRoundingTask::finish(ZorvanTask::DynamicData &data) {
  get_machine().update_targeted_time_stamp_data(this, [&data](bnblib::AbstractTimeStampData &t) {
    ZorvanTask::publish_results(data, static_cast<TimeStampData &>(t));
  });
}

// Restart 0, node id 7 and round 2 give "0_7_2_dichotomic_up_rounding". Without a node the id is
// empty and two underscores meet.
std::string DichotomicRoundingTask::get_name() const {
  const bnblib::AbstractNode *shared = get_node();
  return std::to_string(get_task_info().restart_index) + "_" + (shared != nullptr ? shared->get_string_id() : "") +
         "_" + std::to_string(parameters.cutting_plane_round) + "_" +
         (direction_ == kUp ? "dichotomic_up_rounding" : "dichotomic_down_rounding");
}

// Bisection with the invariant that at_lo was solved feasible and at_hi was solved without
// success. If R(0) fails or R(0.5) succeeds there is no such pair, and the search is skipped.
void DichotomicRoundingTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  const auto rounding = [&](double threshold) {
    return round_with_threshold(main_context, point_.get(), direction_, threshold);
  };
  double lo = kAllOneWay;
  std::vector<double> at_lo = rounding(lo);
  if (solve_rounding(data, at_lo)) {
    double hi = kAllNearest;
    std::vector<double> at_hi = rounding(hi);
    if (!solve_rounding(data, at_hi)) {
      // After this first comparison the ends stay different, because an end is replaced just by a
      // rounding that differs from both. From then on the loop ends through the midpoint test
      // below.
      while (!integer_values_equal(main_context, at_lo.data(), at_hi.data())) {
        // From lo = 0 and hi = 0.5 the first midpoint is 0.25; if its rounding is new and
        // feasible, lo becomes 0.25 and the next midpoint is 0.375.
        const double mid = (lo + hi) * 0.5;
        // No double lies strictly between lo and hi any more, so another pass would repeat the
        // same threshold forever.
        if (mid == lo || mid == hi) break;
        std::vector<double> at_mid = rounding(mid);
        if (integer_values_equal(main_context, at_mid.data(), at_lo.data())) {
          // The same integer values as the feasible end need no second solve; the threshold moves
          // and at_lo stays valid.
          lo = mid;
        } else if (integer_values_equal(main_context, at_mid.data(), at_hi.data())) {
          hi = mid;
        } else if (solve_rounding(data, at_mid)) {
          lo = mid;
          at_lo = std::move(at_mid);
        } else {
          hi = mid;
          at_hi = std::move(at_mid);
        }
      }
    }
  }
  // Reached with or without a solution, so the other contents of the run record are published too.
  finish(data);
}

std::unique_ptr<ZorvanTask> new_dichotomic_rounding_task(ZorvanTask &creator, ZorvanTask::DynamicData &data,
                                                         std::shared_ptr<bnblib::AbstractNode> node,
                                                         Counter cutting_plane_round, ZV_context *solved,
                                                         int direction) {
  // The presolve test comes first, so a refused direction costs no task; the caller must expect
  // null.
  if (!DichotomicRoundingTask::test_rounding(data, solved, direction)) return nullptr;
  return std::make_unique<DichotomicRoundingTask>(creator, std::move(node), cutting_plane_round, solved, direction);
}

}  // namespace zorvan
