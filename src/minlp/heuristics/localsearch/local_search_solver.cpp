// The solver's state from a model and a parameter set, its start values and
// the first evaluation of every row: violated rows, the variables whose move
// is pending and their violated-row counts. No move is computed here.
#include "minlp/heuristics/localsearch/local_search_solver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "minlp/heuristics/localsearch/local_search_rows.h"

namespace zorvan {

namespace {

// Builds the solver's state in two stages. The constructor sizes the index sets and maps by the
// number of variables and seeds both engines; initialise then lets start_value append one value
// per variable and evaluates the rows against the finished assignment. Each violated row enters
// the violated list, the pending set and the violated-row counts together, and set_value later
// relies on these agreeing. Moves stay uncomputed here, so choose_variable computes those of the
// pending variables first.
constexpr std::uint32_t kDefaultEngine32Seed = 5489;
// Random start values lie within [-kRandomStartRange, kRandomStartRange].
constexpr double kRandomStartRange = 1000.0;

std::int64_t variable_count(const LocalSearchModel &model) {
  return static_cast<std::int64_t>(model.variables.size());
}

// A uniform number in [0, 1) from two draws of engine: (d1 + d2 2^32) 2^-64.
double uniform_unit(std::mt19937 &engine) {
  const std::uint64_t d1 = engine();
  const std::uint64_t d2 = engine();
  // Converting the 64-bit sum to double can round it up to 2^64, which would give exactly 1; the
  // cap below keeps the result under 1. With d1 = 0 and d2 = 2^31 the result is 0.5.
  const double g = std::ldexp(static_cast<double>(d1 + (d2 << 32)), -64);
  return std::min(g, std::nextafter(1.0, 0.0));
}

}  // namespace

// A negative seed wraps modulo 2^64 for engine64. fewestViolated starts at the largest 32-bit
// value so that the first stop test that goes on records its violated count as an improvement.
LocalSearchSolver::LocalSearchSolver(LocalSearchModel &model, LocalSearchParameters &parameters)
    : verbosity(parameters.verbosity),
      parameters(parameters),
      model(model),
      goodVariables(variable_count(model)),
      engine64(static_cast<std::uint64_t>(static_cast<std::int64_t>(parameters.seed))),
      engine32(parameters.startMode == kRandomStart ? static_cast<std::uint32_t>(parameters.randomStartSeed)
                                                    : kDefaultEngine32Seed),
      objectiveValue(DBL_MAX),
      fewestViolated(std::numeric_limits<std::int32_t>::max()),
      status("The solve was not started."),
      rowScratch(variable_count(model)),
      violatedRowCount(variable_count(model), 0),
      pending(variable_count(model)),
      coupled(variable_count(model), CoupledVariableCoeff{}),
      touchedVars(variable_count(model)) {}

void LocalSearchSolver::initialise() {
  const std::int64_t n = variable_count(model);
  if (n == 0) throw std::invalid_argument("Feasibility Jump: No variable in the problem");
  // An empty start point selects the start mode instead; any other size is refused because
  // start_value indexes it by variable.
  if (!parameters.startPoint.empty() && static_cast<std::int64_t>(parameters.startPoint.size()) != n) {
    throw std::invalid_argument("Feasibility Jump: the start point does not hold one value per variable");
  }
  moves.assign(static_cast<std::size_t>(n), Move{});
  values.clear();
  variableAccumulator.clear();
  jumpComputed.clear();
  // start_value appends, so k must run upwards from cleared vectors for values[k] to belong to
  // variable k.
  for (std::int64_t k = 0; k < n; ++k) {
    start_value(k);
    variableAccumulator.push_back(0.0);
    jumpComputed.push_back(false);
  }
  violated.clear();
  constraintData.clear();
  for (std::size_t r = 0; r < model.constraints.size(); ++r) {
    const Constraint &row = model.constraints[r];
    ConstraintData data;
    data.activity = row_value(row, values);
    if (is_violated(row, data.activity)) {
      // Taken before the push, so it is the row's index in violated, which update_violated needs
      // to remove the row again.
      data.violatedPosition = static_cast<std::int64_t>(violated.size());
      violated.push_back(static_cast<std::int64_t>(r));
      // A variable may occur in several terms but counts once per row: for x*y + x the count of x
      // rises by 1, not 2.
      rowScratch.clear();
      for (const ConstraintQuadStruct &term : row.terms) {
        for (std::int64_t v : {term.first, term.second}) {
          // A negative second index marks a term with a single variable.
          if (v < 0) continue;
          pending.insert(v);
          if (rowScratch.insert(v) == 1) violatedRowCount.set(v, violatedRowCount.get(v) + 1);
        }
      }
    }
    constraintData.push_back(data);
  }
  totalEffort += model.linearTermCount;
  initialViolated = static_cast<std::int64_t>(violated.size());
}

void LocalSearchSolver::start_value(std::int64_t k) {
  const Variable &variable = model.variables[k];
  const double l = variable.lowerBound;
  const double u = variable.upperBound;
  if (!parameters.startPoint.empty()) {
    // A start value outside the bounds moves to the nearer one: 12 within [0, 10] becomes 10.
    values.push_back(std::min(std::max(parameters.startPoint[k], l), u));
    return;
  }
  switch (parameters.startMode) {
    case kLowerBoundStart:
      // Without a finite lower bound the start is 0, or the upper bound when that is negative: u =
      // -3 gives -3.
      values.push_back(l > -DBL_MAX ? l : (u < 0.0 ? u : 0.0));
      return;
    case kUpperBoundStart:
      values.push_back(u == DBL_MAX ? (l > 0.0 ? l : 0.0) : u);
      return;
    case kRandomStart:
      break;
    default:
      throw std::invalid_argument("Feasibility Jump: the start mode must be 0, 1 or 2");
  }
  // Bounds entirely beyond the random range leave no overlap to draw from, so the bound nearest to
  // it is taken: l = 5000 starts at 5000.
  if (l >= kRandomStartRange) {
    values.push_back(l);
    return;
  }
  if (u <= -kRandomStartRange) {
    values.push_back(u);
    return;
  }
  const double lo = std::max(l, -kRandomStartRange);
  const double hi = std::min(u, kRandomStartRange);
  if (variable.type == kIntegerVariable || variable.type == kBinaryVariable) {
    const auto first = static_cast<std::int64_t>(std::trunc(lo));
    const auto last = static_cast<std::int64_t>(std::trunc(hi));
    // Crossed bounds leave nothing to draw from.
    values.push_back(first <= last ? static_cast<double>(std::uniform_int_distribution<std::int64_t>(first, last)(
                                         engine32))
                                   : lo);
    return;
  }
  // lo and hi are finite even for an unbounded variable: with l = 0 and no upper bound, a draw of
  // 0.5 gives 500.
  values.push_back(lo + (hi - lo) * uniform_unit(engine32));
}

}  // namespace zorvan
