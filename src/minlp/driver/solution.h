// One candidate solution of the mixed-integer problem: a point with its
// objective, multipliers, constraint values and errors, judged once (and by
// update_feasible) against the integrality and feasibility tolerances of
// context. Shared between run records, the pools of later time stamps and the
// machine; immutable otherwise.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_solution.h"
#include "bnblib/solution_pool.h"
#include "zorvan.h"

namespace zorvan {

class Solution : public bnblib::AbstractSolution {
 public:
  // From a solved context, read through the getters; a failing getter throws
  // "Failed to construct solution (<getter>) (" + origin + ")".
  Solution(ZV_context *context, ZV_context *solved, std::string origin, int return_code);
  // From values: x and constraint_values copied (n and m of context), each
  // multiplier array when given (empty otherwise).
  Solution(ZV_context *context, const double *x, const double *variable_multipliers,
           const double *constraint_multipliers, const double *constraint_values, double objective,
           double absolute_feasibility_error, double absolute_optimality_error, double optimality_scale,
           std::string origin, int return_code);

  // Feasible before infeasible; two feasible ones by objective for the goal,
  // equal objectives by the lexicographically smaller point; two infeasible
  // ones by the smaller feasibility error. A NaN objective ranks as infeasible.
  bool is_better_than(const bnblib::AbstractSolution &other) const override;
  // Recomputes feasible from the stored values.
  void update_feasible();

  ZV_context *context;  // judges the solution; not owned
  std::vector<double> x;
  std::vector<double> variable_multipliers;    // n entries or empty
  std::vector<double> constraint_multipliers;  // m entries or empty
  std::vector<double> constraint_values;
  double objective = 0.0;
  double absolute_feasibility_error = 0.0;
  double absolute_optimality_error = 0.0;
  double optimality_scale = 1.0;
  bool feasible = false;
  std::string origin;   // producer code ("LEAF", "FP", ...) or reference tag
  int return_code = 0;  // of the producing solve; 0 from the branch and bound
};

// The solution at point: the model of context evaluated there, no
// multipliers, optimality error 0, the context's optimality scale, code 0.
std::shared_ptr<Solution> make_solution_at_point(ZV_context *context, const double *point,
                                                 const std::string &origin);

// The best solution of a pool (its first member); null when it is empty.
const Solution *best_of(const bnblib::SolutionPool &pool);
// The same, shared; empty when the pool is empty.
std::shared_ptr<Solution> shared_best_of(const bnblib::SolutionPool &pool);

// Gap between a solution (null when none) and a bound, in the goal's
// direction; the largest finite double without a feasible solution.
double absolute_gap(ZV_context *context, const Solution *solution, double bound);
double relative_gap(ZV_context *context, const Solution *solution, double bound);

}  // namespace zorvan
