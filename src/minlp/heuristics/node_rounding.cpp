// Node rounding: the candidate of one rule, its evaluation, the check the
// option mip_rounding asks for (evaluation only, or a fixed-integer
// sub-solve repeated while lazy constraints reject it) and the solution.
// A candidate that cannot be evaluated is dropped; a sub-solve code the
// classifier does not list finds nothing.
#include "minlp/heuristics/node_rounding.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/point_evaluation.h"
#include "minlp/heuristics/heuristic_task.h"
#include "minlp/nodes/free_context.h"
#include "minlp/nodes/node_nlpbb.h"
#include "solve/feasibility.h"

namespace zorvan {

namespace {

constexpr std::int32_t kEvaluationOnly = 2;
constexpr std::int32_t kSolveSometimes = 3;
// A candidate of mode 2 is accepted up to this violation.
constexpr double kAcceptedViolation = 1e-8;
// Mode 3 solves off the root only candidates violating no row by more.
constexpr double kSolvableViolation = 1e-4;
constexpr int kOutOfMemory = -503;

// The primal values of the root's stored sub-problem, or null.
const double *root_point(const ZorvanTask &node_task) {
  const auto *node = static_cast<const NodeNLPBB *>(node_task.get_node());
  while (node != nullptr && node->father != nullptr) node = static_cast<const NodeNLPBB *>(node->father.get());
  return node != nullptr && node->stored_context != nullptr ? node->stored_context->app_x : nullptr;
}

bool is_root(const ZorvanTask &node_task) {
  const bnblib::AbstractNode *node = node_task.get_node();
  return node != nullptr && node->father == nullptr;
}

// The largest violation of a finite constraint bound by the values c.
double largest_row_violation(const ZV_context *zc, const std::vector<double> &c) {
  const double range = zc->options.bndrange;
  double violation = 0.0;
  for (std::int32_t i = 0; i < zc->app_m; ++i) {
    const double value = c[static_cast<std::size_t>(i)];
    if (zc->app_cUpBnds[i] < range) violation = std::max(violation, value - zc->app_cUpBnds[i]);
    if (zc->app_cLoBnds[i] > -range) violation = std::max(violation, zc->app_cLoBnds[i] - value);
  }
  return violation;
}

// Throws the error of a failed builder call of the fixed-integer sub-problem.
void check_builder(int code, const char *call) {
  if (code == 0) return;
  if (code == kOutOfMemory) throw ZvFatalError{kOutOfMemory};
  throw std::runtime_error(std::string("run_rounding_heuristics: '") + call + "'; return code: " +
                           std::to_string(code) + ".");
}

}  // namespace

std::shared_ptr<Solution> run_rounding_heuristics(ZorvanTask &node_task, ZorvanTask::DynamicData &data,
                                                  ZV_context *solved, RoundingRule rule, Counter &nlp_solves) {
  std::vector<double> candidate = round_by_rule(solved, rule, solved->app_x, root_point(node_task));
  if (candidate.empty()) return nullptr;
  const std::string origin = rounding_rule_code(rule);
  ZV_context *main_context = node_task.get_machine().context_;

  std::vector<double> point = candidate;
  std::vector<double> c(static_cast<std::size_t>(solved->app_m));
  double objective = 0.0;
  if (evaluate_model_at(solved, point.data(), &objective, c.data()) != 0) return nullptr;

  const std::int32_t mode = main_context->options.mip_rounding;
  if (mode == kEvaluationOnly) {
    const double error = feasError(solved, candidate.data(), c.data(), nullptr, nullptr, nullptr);
    if (!(error <= kAcceptedViolation)) return nullptr;
    const std::vector<double> variable_multipliers(static_cast<std::size_t>(main_context->app_n), 0.0);
    const std::vector<double> constraint_multipliers(static_cast<std::size_t>(main_context->app_m), 0.0);
    auto solution = std::make_shared<Solution>(main_context, candidate.data(), variable_multipliers.data(),
                                               constraint_multipliers.data(), c.data(), objective, error, 0.0, 1.0,
                                               origin, 0);
    data.solutions.push_back(solution);
    return solution;
  }
  if (mode == kSolveSometimes && !is_root(node_task) && largest_row_violation(solved, c) > kSolvableViolation)
    return nullptr;

  OwnedContext sub;
  const int code = solve_subproblem(data, sub, [&candidate](ZV_context *fixed) {
    check_builder(fix_integer_variables(fixed, candidate.data()), "fix_integer_variables");
    relax_integrality(fixed);
  });
  nlp_solves += 1;
  std::shared_ptr<Solution> solution;
  if (heuristic_found_point(code)) {
    solution = std::make_shared<Solution>(main_context, sub.context, origin, 0);
    data.solutions.push_back(solution);
  }
  free_context(sub.context);
  return solution;
}

void run_node_rounding(ZorvanTask &node_task, ZorvanTask::DynamicData &data, ZV_context *solved,
                       std::shared_ptr<Solution> &incumbent, Counter &nlp_solves, Counter &successes,
                       double &seconds) {
  if (node_task.get_machine().context_->options.mip_rounding == 0) return;
  const auto start = std::chrono::steady_clock::now();
  for (const RoundingRule rule : {RoundingRule::FCRD}) {
    std::shared_ptr<Solution> found = run_rounding_heuristics(node_task, data, solved, rule, nlp_solves);
    if (found && (!incumbent || found->is_better_than(*incumbent))) {
      incumbent = found;
      successes += 1;
    }
  }
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zorvan
