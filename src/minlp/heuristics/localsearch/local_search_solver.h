// The Feasibility Jump solver: an assignment of all variables of a
// LocalSearchModel, weighted rows, and for every variable its best jump
// (value and score); one variable moves per step until no row is violated
// or a limit is reached. Used by one thread; the model and the parameter set
// outlive it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/abstract_machine.h"
#include "minlp/heuristics/localsearch/index_map.h"
#include "minlp/heuristics/localsearch/index_set.h"
#include "minlp/heuristics/localsearch/local_search_model.h"
#include "minlp/heuristics/localsearch/local_search_moves.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "minlp/heuristics/localsearch/local_search_result.h"

namespace zorvan {

class LocalSearchSolver {
 public:
  struct ConstraintData {
    double weight = 1.0;            // grows at local minima
    double activity = 0.0;          // the row's current value
    std::int64_t violatedPosition = -1;  // index in violated, -1 when satisfied
  };

  LocalSearchSolver(LocalSearchModel &model, LocalSearchParameters &parameters);

  // Start values and the first evaluation of every row; no move is computed.
  void initialise();
  // Appends variable k's start value to values.
  void start_value(std::int64_t k);

  // The value variable j (not binary) would jump to: the minimum of the
  // weighted cost of its rows, the others fixed.
  double compute_jump_value(std::int64_t j);
  // j's move from scratch (a binary flips); its score.
  double reset_move(std::int64_t j);
  // k into goodVariables when its score is positive, out otherwise.
  void update_good_var(std::int64_t k);
  // Corrects one move for one row's change.
  void update_move_score(const MoveUpdate &update);
  // Gives j the value x and updates everything that depends on it.
  void set_value(std::int64_t j, double x);
  // At a local minimum: every violated row gains one unit of weight; once a
  // weight passes 1e10, all weights and the computed scores are scaled by 1e-10.
  void update_weights();

  // At the start of every step: true when the search goes on. A point that
  // violates no row ends the search first, recorded in result; otherwise an
  // effort limit or the machine's stop request ends it, its reason recorded
  // here and in result.
  bool check_stop(std::int64_t step, LocalSearchResult &result, bnblib::AbstractMachineGlobalData &machine);
  // When no row is violated: the current point becomes result's solution,
  // found at step; true then.
  bool record_if_solved(std::int64_t step, LocalSearchResult &result);
  // The limit that ends the search at step, or null.
  const char *stop_reason(std::int64_t step, bnblib::AbstractMachineGlobalData &machine);
  // The variable to move at step: the best of a sample of improving
  // variables and the pending ones, or at a local minimum, after the weight
  // update, a variable of a random violated row.
  std::int64_t choose_variable(std::int64_t step);
  // The second half of choose_variable, once no move has a positive score.
  std::int64_t choose_at_local_minimum();
  // Moves v to its move value and computes its move again; v leaves
  // goodVariables. With binaryCliques, the binaries the move put in conflict
  // then go from 1 to 0 the same way.
  void move_variable(std::int64_t v);

  std::int32_t verbosity;
  LocalSearchParameters &parameters;
  LocalSearchModel &model;
  std::vector<ConstraintData> constraintData;  // one per row
  std::vector<double> values;
  std::vector<std::int64_t> violated;  // the violated rows, in no particular order
  std::vector<Move> moves;             // one per variable
  std::vector<bool> jumpComputed;      // the variable's move was computed
  std::vector<double> bestPoint;
  IndexSet goodVariables;  // variables whose move has a positive score
  std::mt19937_64 engine64;  // variable sampling and random choices
  std::mt19937 engine32;     // random start values
  double objectiveValue;
  std::int64_t fewestViolated;
  std::int64_t lastCheckEffort = 0;
  std::int64_t lastImprovementEffort = 0;
  std::int64_t totalEffort = 0;
  std::int64_t effortSinceImprovement = 0;
  std::int32_t stopStep = -1;
  double weightIncrement = 1.0;
  std::int64_t localMinima = 0;
  std::string status;
  std::int64_t initialViolated = 0;
  std::vector<double> variableAccumulator;  // work array of the weight update
  IndexSet rowScratch;  // variables already counted for the row being processed
  IndexMap<std::int64_t> violatedRowCount;  // violated rows containing each variable
  IndexSet pending;  // variables of violated rows whose move is not computed yet
  IndexMap<CoupledVariableCoeff> coupled;
  std::vector<std::int64_t> cliqueList;  // binaries to handle after a move
  std::vector<std::pair<double, double>> jumpCandidates;  // (value, slope change); scratch
  IndexSet touchedVars;
};

// Minus the violation of row at activity: -|v - rhs|, -max(0, v - rhs) or
// -max(0, rhs - v); 0 when the row holds exactly.
double constraint_score(const Constraint &row, double activity);

// The weighted amount by which t lies on the violated side of the row
// described by roots.
double quadratic_violation(const QuadConstRoots &roots, double t);

}  // namespace zorvan
