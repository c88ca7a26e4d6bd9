// The model the Feasibility Jump search works on: the variables with types
// and bounds, and the linear and quadratic rows of a sub-problem as one-sided
// or equality rows over explicit terms, with, for every variable, its
// coefficients in each row. General nonlinear rows and rows with an L2-norm
// term are left out, so a point of this model may fail the host's model.
//
// Invariants: terms name existing variables and rows; for every row r and
// variable i with a term in r, variable i holds exactly one record for r,
// agreeing with the row's terms; a row is linear exactly when it has no term
// with a second variable; linearTermCount + quadraticTermCount counts all terms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "minlp/heuristics/localsearch/index_set.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "zorvan.h"

namespace zorvan {

// One row as a function of one variable x_i, the others fixed:
// square x_i^2 + (linear + sum c x_j over cross) x_i + terms without x_i.
struct VariableRowCoefficients {
  std::int64_t row = 0;
  double linear = 0.0;
  double square = 0.0;
  std::vector<std::pair<std::int64_t, double>> cross;  // (other variable, summed coefficient), none 0
};

struct Variable {
  std::int32_t type = 0;    // 0 continuous, 1 integer, 2 binary
  double lowerBound = 0.0;  // -DBL_MAX when at or below -bndrange
  double upperBound = 0.0;  // DBL_MAX when at or above bndrange
  std::vector<VariableRowCoefficients> rows;  // by ascending row, the cutoff row last
};

// One term: coefficient x_first (second -1) or coefficient x_first x_second.
struct ConstraintQuadStruct {
  std::int64_t first = 0;
  std::int64_t second = -1;
  double coefficient = 0.0;
};

struct Constraint {
  std::int32_t type = 0;  // 0 equality (value = rhs), 1 upper (<= rhs), 2 lower (>= rhs)
  double rhs = 0.0;
  std::vector<ConstraintQuadStruct> terms;
  bool linear = true;  // false once a quadratic term is added
  double feasibilityTolerance = 0.0;  // violated when the violation exceeds it
  double weightFactor = 1.0;
};

// One occurrence of a variable while the model is built.
struct VariableQuadStruct {
  std::int64_t row = -1;    // -1: the objective, before the cutoff row exists
  std::int64_t other = -1;  // -1 linear term, the variable itself square term, else the partner
  double coefficient = 0.0;
};

class LocalSearchModel {
 public:
  LocalSearchModel();

  // Appends a variable with empty lists; its index.
  std::int64_t add_variable(std::int32_t type, double lower_bound, double upper_bound);
  // Appends a row without terms, linear, weight factor 1.0; its index.
  std::int64_t add_constraint(std::int32_t type, double rhs, double feasibility_tolerance);
  // Invalid indices raise invalid-argument errors naming them.
  void add_linear_term(std::int64_t variable, std::int64_t row, double coefficient);
  void add_quadratic_term(std::int64_t variable_1, std::int64_t variable_2, std::int64_t row, double coefficient);
  // Every variable's rows from its occurrence list.
  void build_variable_rows(const std::vector<std::vector<VariableQuadStruct>> &occurrences);
  // One record for row for every variable with a non-empty list.
  void add_row_to_variables(const std::vector<std::vector<VariableQuadStruct>> &occurrences, std::int64_t row);

  std::vector<Variable> variables;  // those of the sub-problem, same indices
  std::vector<Constraint> constraints;
  std::int64_t linearTermCount = 0;
  std::int64_t quadraticTermCount = 0;
  IndexSet scratch;  // work set of the build; empty between operations
};

// The whole model from the sub-context, the host's bndrange and objective,
// and the incumbent's objective value (DBL_MAX when none), which adds the
// objective cutoff row.
void build_local_search_model(LocalSearchModel &model, const LocalSearchParameters &parameters,
                              ZV_context *sub_context, ZV_context *host_context, double incumbent_value);

}  // namespace zorvan
