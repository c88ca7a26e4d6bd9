// The weight update at a local minimum: every violated row gains one unit of
// weight and the computed moves touching it gain the row's score change; once
// a weight passes 1e10 all weights and the scores made of them are scaled by
// 1e-10 and the moves of the violated rows' variables are computed again.
#include <cstdio>
#include <stdexcept>

#include "minlp/heuristics/localsearch/local_search_rows.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

constexpr double kWeightIncrease = 1.0;
constexpr double kWeightLimit = 1e10;
constexpr double kWeightRescale = 1e-10;

}  // namespace

void LocalSearchSolver::update_weights() {
  if (verbosity > 2) std::printf("Reached a local minimum.\n");
  ++localMinima;
  if (violated.empty()) return;
  std::int64_t work = 0;
  bool rescale = false;
  for (std::int64_t c : violated) {
    ConstraintData &data = constraintData[c];
    data.weight += kWeightIncrease;
    if (data.weight > kWeightLimit) rescale = true;
    const Constraint &row = model.constraints[c];
    const double before = constraint_score(row, data.activity);
    auto raise = [&](std::int64_t v, double moved_activity) {
      moves[v].score += kWeightIncrease * (constraint_score(row, moved_activity) - before);
      update_good_var(v);
    };
    if (row.linear) {
      for (const ConstraintQuadStruct &term : row.terms) {
        if (term.second != -1) throw std::logic_error("Constraint is linear but has a quadratic term.");
        const std::int64_t v = term.first;
        if (jumpComputed[v]) raise(v, data.activity + (moves[v].value - values[v]) * term.coefficient);
      }
    } else {
      // variableAccumulator[v]: the row's change when v takes its move value.
      touchedVars.clear();
      for (const ConstraintQuadStruct &term : row.terms) {
        const std::int64_t y = term.first;
        const std::int64_t z = term.second;
        const double dy = moves[y].value - values[y];
        if (z == -1) {
          variableAccumulator[y] += term.coefficient * dy;
        } else if (z == y) {
          variableAccumulator[y] += term.coefficient * (dy * dy + 2.0 * dy * values[y]);
        } else {
          const double dz = moves[z].value - values[z];
          variableAccumulator[y] += dy * term.coefficient * values[z];
          variableAccumulator[z] += term.coefficient * dz * values[y];
          touchedVars.insert(z);
        }
        touchedVars.insert(y);
      }
      for (std::int64_t v : touchedVars) {
        if (jumpComputed[v]) raise(v, data.activity + variableAccumulator[v]);
        variableAccumulator[v] = 0.0;
      }
    }
    work += 2 * static_cast<std::int64_t>(row.terms.size());
  }
  if (rescale) {
    for (ConstraintData &data : constraintData) data.weight *= kWeightRescale;
    work += static_cast<std::int64_t>(constraintData.size());
    // Scores are sums of weights times score changes: they scale with the weights.
    for (std::size_t k = 0; k < moves.size(); ++k) {
      if (!jumpComputed[k]) continue;
      moves[k].score *= kWeightRescale;
      update_good_var(static_cast<std::int64_t>(k));
    }
    for (const auto &entry : violatedRowCount) reset_move(entry.key);
  }
  totalEffort += work;
}

}  // namespace zorvan
