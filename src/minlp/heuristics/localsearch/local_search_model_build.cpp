// Builds the local-search model of a sub-problem after ZV_update: its
// variables, its linear and quadratic rows as one-sided or equality rows
// (free, general nonlinear and L2-norm rows left out) and, with an incumbent,
// the objective cutoff row. The two count checks raise invalid-argument errors.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "context/context.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "minlp/heuristics/localsearch/index_map.h"
#include "minlp/heuristics/localsearch/local_search_model.h"
#include "minlp/heuristics/localsearch/local_search_rows.h"

namespace zorvan {

namespace {

// Constraint types of the context whose value needs the host's routines.
constexpr std::int32_t kGeneralConstraint = 0;
constexpr std::int32_t kL2NormConstraint = 3;
constexpr std::int32_t kLinearObjective = 1;
constexpr std::int32_t kQuadraticObjective = 2;
constexpr std::int32_t kMinimise = 0;
constexpr std::int32_t kMaximise = 1;

using RowPair = std::pair<std::int64_t, std::int64_t>;
using Occurrences = std::vector<std::vector<VariableQuadStruct>>;

// The state of one build: the map from sub-problem rows to model rows, the
// dense merge array, the occurrence lists and the row counters.
class ModelBuilder {
 public:
  ModelBuilder(LocalSearchModel &model, const LocalSearchParameters &parameters, ZV_context *sub, ZV_context *host,
               double incumbent)
      : model_(model),
        parameters_(parameters),
        sub_(sub),
        range_(host->options.bndrange),
        rows_(sub->app_m, RowPair{-1, -1}),
        seen_(static_cast<std::size_t>(sub->app_m), false),
        sums_(static_cast<std::size_t>(sub->app_n), 0.0),
        occurrences_(static_cast<std::size_t>(sub->app_n)),
        objectiveOccurrences_(static_cast<std::size_t>(sub->app_n)),
        remaining_(sub->app_m),
        goal_(host->objGoal),
        incumbent_(incumbent),
        cutoff_((host->objType == kLinearObjective || host->objType == kQuadraticObjective) &&
                std::isfinite(incumbent) && std::fabs(incumbent) < DBL_MAX) {}

  void add_variables();
  void collect_linear_objective();
  void linear_pass();
  void quadratic_pass();
  void finish_rows();
  void add_cutoff_row();

 private:
  bool skipped(std::int32_t r) const {
    const std::int32_t type = sub_->app_cType != nullptr ? sub_->app_cType[r] : 1;
    return type == kGeneralConstraint || type == kL2NormConstraint;
  }
  double feasibility_tolerance(std::int32_t r) const {
    if (sub_->feasTolsSet != 0 && sub_->app_cFeasTols != nullptr && sub_->app_cFeasTols[r] > 0.0) {
      return sub_->app_cFeasTols[r];
    }
    return sub_->resolvedFeastol;
  }
  void open_row(std::int32_t r);
  void accumulate(std::int64_t j, double c) {
    model_.scratch.insert(j);
    sums_[j] += c;
  }
  template <typename Emit>
  void flush(Emit emit);
  void add_term(const RowPair &target, std::int64_t a, std::int64_t b, double c);

  LocalSearchModel &model_;
  const LocalSearchParameters &parameters_;
  ZV_context *sub_;
  double range_;
  IndexMap<RowPair> rows_;
  std::vector<bool> seen_;
  std::vector<double> sums_;
  Occurrences occurrences_;
  Occurrences objectiveOccurrences_;
  std::vector<ConstraintQuadStruct> objectiveTerms_;
  std::int64_t remaining_;
  std::int64_t free_ = 0;
  std::int64_t equalitySplits_ = 0;
  std::int64_t rangedSplits_ = 0;
  std::int32_t goal_;
  double incumbent_;
  // The incumbent's objective value is known and the objective linear or quadratic.
  bool cutoff_;
};

void ModelBuilder::add_variables() {
  const std::int32_t n = sub_->app_n;
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t type = sub_->app_xType != nullptr ? sub_->app_xType[j] : 0;
    const double lo = sub_->app_xLoBnds[j] <= -range_ ? -DBL_MAX : sub_->app_xLoBnds[j];
    const double up = sub_->app_xUpBnds[j] >= range_ ? DBL_MAX : sub_->app_xUpBnds[j];
    model_.add_variable(type, lo, up);
  }
  if (model_.variables.size() != static_cast<std::size_t>(n)) {
    throw std::invalid_argument(
        "Feasibility Jump: : Number of variable copied does not match the number of variable in the zorvan "
        "context.");
  }
  model_.scratch = IndexSet(n);
}

// Repeated objective terms of one variable are summed, as in the rows, so
// that every linear row holds at most one term per variable.
void ModelBuilder::collect_linear_objective() {
  if (!cutoff_) return;
  const LinearStore *store = sub_->model->linear;
  for (std::int64_t k = 0; k < store->nObjTerms; ++k) accumulate(store->objVars[k], store->objCoefs[k]);
  flush([this](std::int64_t j, double c) {
    objectiveTerms_.push_back(ConstraintQuadStruct{j, -1, c});
    objectiveOccurrences_[j].push_back(VariableQuadStruct{-1, -1, c});
  });
}

// The model rows of sub-problem row r by its bounds, the first time r is met.
// A constant of r moves to the right-hand sides.
void ModelBuilder::open_row(std::int32_t r) {
  seen_[r] = true;
  --remaining_;
  const double l = sub_->app_cLoBnds[r];
  const double u = sub_->app_cUpBnds[r];
  if (l <= -range_ && u >= range_) {
    ++free_;
    return;
  }
  const double constant = sub_->app_cConstants != nullptr ? sub_->app_cConstants[r] : 0.0;
  const double tolerance = feasibility_tolerance(r);
  if (l == u && !parameters_.splitEqualities) {
    rows_.set(r, RowPair{model_.add_constraint(kEqualityRow, l - constant, tolerance), -1});
  } else if (l > -range_) {
    const std::int64_t lower = model_.add_constraint(kLowerRow, l - constant, tolerance);
    if (u < range_) {
      const std::int64_t upper = model_.add_constraint(kUpperRow, u - constant, tolerance);
      rows_.set(r, RowPair{lower, upper});
      ++(l == u ? equalitySplits_ : rangedSplits_);
    } else {
      rows_.set(r, RowPair{lower, -1});
    }
  } else {
    rows_.set(r, RowPair{model_.add_constraint(kUpperRow, u - constant, tolerance), -1});
  }
}

// Hands every accumulated variable with a non-zero sum to emit, in the order
// the variables were met, and resets the merge state entry by entry.
template <typename Emit>
void ModelBuilder::flush(Emit emit) {
  for (std::int64_t j : model_.scratch) {
    if (sums_[j] != 0.0) emit(j, sums_[j]);
    sums_[j] = 0.0;
  }
  model_.scratch.clear();
}

// The term c x_a (b -1) or c x_a x_b in the model rows of one sub-problem row,
// with its occurrences.
void ModelBuilder::add_term(const RowPair &target, std::int64_t a, std::int64_t b, double c) {
  for (std::int64_t row : {target.first, target.second}) {
    if (row < 0) continue;
    if (b == -1) {
      model_.add_linear_term(a, row, c);
      occurrences_[a].push_back(VariableQuadStruct{row, -1, c});
      continue;
    }
    model_.add_quadratic_term(a, b, row, c);
    occurrences_[a].push_back(VariableQuadStruct{row, b, c});
    if (a != b) occurrences_[b].push_back(VariableQuadStruct{row, a, c});
  }
}

void ModelBuilder::linear_pass() {
  const LinearStore *store = sub_->model->linear;
  std::int32_t previous = -1;
  RowPair target{-1, -1};
  auto emit = [this, &target](std::int64_t j, double c) { add_term(target, j, -1, c); };
  for (std::int64_t k = 0; k < store->nConTerms; ++k) {
    const std::int32_t r = store->conRows[k];
    if (skipped(r)) continue;
    if (r != previous) {
      flush(emit);
      previous = r;
      if (!seen_[r]) open_row(r);
      target = rows_.get(r);
    }
    if (target.first >= 0) accumulate(store->conCols[k], store->conCoefs[k]);
  }
  flush(emit);
}

// The store holds a term of one variable with twice its coefficient. Square
// terms of a row are merged and added when the row ends, cross terms at once.
void ModelBuilder::quadratic_pass() {
  const QuadraticStore *store = sub_->model->quadratic;
  std::int32_t previous = -1;
  RowPair target{-1, -1};
  auto emit = [this, &target](std::int64_t j, double c) { add_term(target, j, j, c); };
  for (std::int64_t k = 0; k < store->nTerms; ++k) {
    const std::int32_t p = store->cons[k];
    const std::int64_t a = store->vars1[k];
    const std::int64_t b = store->vars2[k];
    const double c = a == b ? store->coefs[k] / 2.0 : store->coefs[k];
    if (c == 0.0) continue;
    if (p < 0) {
      if (!cutoff_) continue;
      objectiveTerms_.push_back(ConstraintQuadStruct{a, b, c});
      objectiveOccurrences_[a].push_back(VariableQuadStruct{-1, b, c});
      if (a != b) objectiveOccurrences_[b].push_back(VariableQuadStruct{-1, a, c});
      continue;
    }
    if (skipped(p)) {
      std::printf("Ignoring constraint %li \n", static_cast<long>(p));
      continue;
    }
    if (p != previous) {
      flush(emit);
      previous = p;
      if (!seen_[p]) open_row(p);
      target = rows_.get(p);
    }
    if (target.first < 0) continue;
    if (a == b) {
      accumulate(a, c);
    } else {
      add_term(target, a, b, c);
    }
  }
  flush(emit);
}

void ModelBuilder::finish_rows() {
  model_.build_variable_rows(occurrences_);
  const std::int64_t expected = sub_->app_m + equalitySplits_ + rangedSplits_ - (remaining_ + free_);
  if (static_cast<std::int64_t>(model_.constraints.size()) != expected) {
    throw std::invalid_argument(
        "Feasibility Jump: Number of constraints doesnot match when copying the problem from the zorvan context.");
  }
}

// objective <= or >= the incumbent improved by the relative cutoffImprovement;
// the objective's constant moves to the right-hand side.
void ModelBuilder::add_cutoff_row() {
  if (!cutoff_) return;
  const double r = parameters_.cutoffImprovement;
  const double z = incumbent_;
  std::int32_t type = kUpperRow;
  double rhs = 0.0;
  if (goal_ == kMinimise) {
    rhs = z > 0.0 ? (1.0 - r) * z : (z < 0.0 ? (1.0 + r) * z : -r);
  } else if (goal_ == kMaximise) {
    type = kLowerRow;
    rhs = z > 0.0 ? (1.0 + r) * z : (z < 0.0 ? (1.0 - r) * z : r);
  } else {
    return;
  }
  const std::int64_t row = model_.add_constraint(type, rhs - *sub_->model->cste, 0.0);
  for (const ConstraintQuadStruct &term : objectiveTerms_) {
    if (term.second == -1) {
      model_.add_linear_term(term.first, row, term.coefficient);
    } else {
      model_.add_quadratic_term(term.first, term.second, row, term.coefficient);
    }
  }
  model_.add_row_to_variables(objectiveOccurrences_, row);
}

}  // namespace

void build_local_search_model(LocalSearchModel &model, const LocalSearchParameters &parameters,
                              ZV_context *sub_context, ZV_context *host_context, double incumbent_value) {
  ModelBuilder builder(model, parameters, sub_context, host_context, incumbent_value);
  builder.add_variables();
  builder.collect_linear_objective();
  builder.linear_pass();
  builder.quadratic_pass();
  builder.finish_rows();
  builder.add_cutoff_row();
}

}  // namespace zorvan
