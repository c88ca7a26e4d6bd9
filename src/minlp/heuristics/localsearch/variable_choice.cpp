// The variable a search step moves: with a small probability a random
// improving variable, else the best of a uniform sample of the improving
// variables and of the pending ones; at a local minimum (no positive score)
// the weights grow and the best, or with a small probability a random,
// variable of a random violated row is taken. Broken invariants raise
// runtime errors.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

// A uniform number in [0, 1) from one draw d: d 2^-64.
double uniform_unit(std::mt19937_64 &engine) { return std::ldexp(static_cast<double>(engine()), -64); }

// A uniform index below k >= 1; no draw when k is 1.
std::int64_t uniform_index(std::mt19937_64 &engine, std::int64_t k) {
  if (k == 1) return 0;
  return std::uniform_int_distribution<std::int64_t>(0, k - 1)(engine);
}

}  // namespace

std::int64_t LocalSearchSolver::choose_variable(std::int64_t /*step*/) {
  std::int64_t best = -1;
  double bestScore = -DBL_MAX;
  const std::int64_t a = goodVariables.count;
  if (a > 0) {
    if (uniform_unit(engine64) < parameters.randomVariableProbability) {
      return goodVariables.list[uniform_index(engine64, a)];
    }
    const std::int64_t g = std::clamp<std::int64_t>(parameters.sampleSize, 0, a);
    if (g < a) {
      // The first g members become a uniform sample without replacement.
      std::vector<std::int64_t> &list = goodVariables.list;
      for (std::int64_t l = 0; l < g; ++l) {
        const std::int64_t k = l + uniform_index(engine64, a - l);
        std::swap(list[l], list[k]);
        goodVariables.positions[list[l]] = l;
        goodVariables.positions[list[k]] = k;
      }
    }
    totalEffort += g;
    for (std::int64_t l = 0; l < g; ++l) {
      const std::int64_t v = goodVariables.list[l];
      if (moves[v].score > bestScore) {
        best = v;
        bestScore = moves[v].score;
      }
    }
  }
  for (std::int64_t x : pending) {
    if (jumpComputed[x]) throw std::runtime_error("Variable jump value should not be initialized ");
    const double score = reset_move(x);
    if (score > bestScore) {
      best = x;
      bestScore = score;
    }
  }
  pending.clear();
  if (bestScore > 0.0) {
    if (best == -1) throw std::runtime_error(" Wrong variable_id ");
    return best;
  }
  return choose_at_local_minimum();
}

std::int64_t LocalSearchSolver::choose_at_local_minimum() {
  update_weights();
  if (violated.empty()) throw std::logic_error("Feasibility Jump: a local minimum without a violated row");
  const std::int64_t c = violated[uniform_index(engine64, static_cast<std::int64_t>(violated.size()))];
  const Constraint &row = model.constraints[c];
  const auto terms = static_cast<std::int64_t>(row.terms.size());
  // The move of a variable computed here is no longer pending.
  auto compute = [this](std::int64_t x) {
    const bool computed = jumpComputed[x];
    const double score = reset_move(x);
    if (!computed) pending.remove(x);
    return score;
  };
  std::int64_t best = -1;
  if (terms > 0 && uniform_unit(engine64) < parameters.randomConstraintVariableProbability) {
    best = row.terms[static_cast<std::size_t>(uniform_index(engine64, terms))].first;
    if (!jumpComputed[best]) compute(best);
    return best;
  }
  double bestScore = -DBL_MAX;
  auto consider = [&](std::int64_t x) {
    const double score = compute(x);
    if (score > bestScore) {
      best = x;
      bestScore = score;
    }
  };
  for (const ConstraintQuadStruct &term : row.terms) {
    consider(term.first);
    if (term.second >= 0 && term.second != term.first) consider(term.second);
  }
  if (best == -1) {
    std::cout << c << std::endl << terms << std::endl << row.rhs << std::endl;
    throw std::runtime_error(
        "Feasibility Jump: variable selection : violated constraint set is not empty but random constraint chosen "
        "give a wrong variable id");
  }
  return best;
}

}  // namespace zorvan
