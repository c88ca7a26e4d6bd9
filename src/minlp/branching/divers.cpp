// The four divers: their branching values and scores, and the column
// lengths and lock weights the vector-length and coefficient divers read
// from the sub-context's Jacobian.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "context/context.h"
#include "minlp/branching/diver.h"
#include "minlp/nodes/node_helpers.h"

namespace zorvan {

namespace {

// Keeps a zero objective coefficient from scoring every column alike.
constexpr double kVectorlengthScoreOffset = 1e-5;
// Compared with objGoal; any other goal value is handled as minimising.
constexpr std::int32_t kMaximise = 1;

}  // namespace

double AbstractDiver::x(std::int64_t j) const { return context_->app_x[j]; }

// With x = 2.3, a guide of 2.4 gives 2 (0.4 against 0.6) and a guide of 2.5 gives 3, since the
// strict comparison sends ties up.
double GuidedDiver::branching_value(std::int64_t j) const {
  const double down = std::floor(x(j));
  const double up = std::ceil(x(j));
  return std::fabs(guide_[j] - down) < std::fabs(guide_[j] - up) ? down : up;
}

double GuidedDiver::score(std::int64_t j, double value) const { return std::fabs(guide_[j] - value); }

VectorlengthDiver::VectorlengthDiver(ZV_context *context)
    : AbstractDiver(context), column_lengths_(static_cast<std::size_t>(context->app_n), 0) {
  for (std::int64_t k = 0; k < context->app_nnzJ; ++k)
    column_lengths_[static_cast<std::size_t>(context->app_jacIndexVars[k])] += 1;
}

// A zero coefficient takes the ceil under either goal.
double VectorlengthDiver::branching_value(std::int64_t j) const {
  const double c = context_->app_objGrad[j];
  const bool maximise = context_->objGoal == kMaximise;
  return (!maximise && c > 0.0) || (maximise && c < 0.0) ? std::floor(x(j)) : std::ceil(x(j));
}

// The + 1 keeps the divisor positive for a column without Jacobian entries. For x = 1.4, value 1,
// c = 2 and three entries the score is (-0.8 + 0.00001) / 4, about -0.2.
double VectorlengthDiver::score(std::int64_t j, double value) const {
  const double c = context_->app_objGrad[j];
  return ((value - x(j)) * c + kVectorlengthScoreOffset) /
         static_cast<double>(column_lengths_[static_cast<std::size_t>(j)] + 1);
}

CoefficientDiver::CoefficientDiver(ZV_context *context)
    : AbstractDiver(context),
      up_locks_(static_cast<std::size_t>(context->app_n), 0.0),
      down_locks_(static_cast<std::size_t>(context->app_n), 0.0) {
  const std::int64_t nnz = context->app_nnzJ;
  // Squared sums first, roots after: the entries of a row may lie anywhere in the list, so the
  // norms must be complete before the second pass divides by them.
  std::vector<double> row_norms(static_cast<std::size_t>(context->app_m), 0.0);
  for (std::int64_t k = 0; k < nnz; ++k)
    row_norms[static_cast<std::size_t>(context->app_jacIndexCons[k])] += context->app_jac[k] * context->app_jac[k];
  for (double &norm : row_norms) norm = std::sqrt(norm);
  const double range = context->options.bndrange;
  for (std::int64_t k = 0; k < nnz; ++k) {
    const std::int32_t i = context->app_jacIndexCons[k];
    const std::size_t j = static_cast<std::size_t>(context->app_jacIndexVars[k]);
    const double norm = row_norms[static_cast<std::size_t>(i)];
    // A row of zeros has norm 0; its entries stay 0 instead of becoming NaN.
    const double r = norm > 0.0 ? context->app_jac[k] / norm : context->app_jac[k];
    // A side at or beyond bndrange counts as absent and locks nothing. Raising a variable with a
    // negative entry pushes the row towards its lower side, hence an up lock. In a row (3, 4) with
    // both sides present, the first column gets 0.6 on both locks.
    if (context->app_cLoBnds[i] > -range) (r < 0.0 ? up_locks_[j] : down_locks_[j]) += std::fabs(r);
    if (context->app_cUpBnds[i] < range) (r > 0.0 ? up_locks_[j] : down_locks_[j]) += std::fabs(r);
  }
}

// Equal weights, including a column without locks, go to the floor.
double CoefficientDiver::branching_value(std::int64_t j) const {
  const std::size_t k = static_cast<std::size_t>(j);
  return down_locks_[k] > up_locks_[k] ? std::ceil(x(j)) : std::floor(x(j));
}

// Independent of the value chosen; 0 when one direction is free of locks.
double CoefficientDiver::score(std::int64_t j, double) const {
  const std::size_t k = static_cast<std::size_t>(j);
  return std::fmin(up_locks_[k], down_locks_[k]);
}

double LineSearchDiver::branching_value(std::int64_t j) const {
  if (reference_[j] > x(j)) return std::floor(x(j));
  if (reference_[j] < x(j)) return std::ceil(x(j));
  return round_to_nearest(x(j));
}

// The step still to go relative to the distance already moved: reference 3, x = 2.4 and value 2
// give 0.4 / 0.6, about 0.67. The equality test also prevents a division by zero.
double LineSearchDiver::score(std::int64_t j, double value) const {
  if (reference_[j] == x(j)) return std::numeric_limits<double>::infinity();
  return std::fabs(value - x(j)) / std::fabs(reference_[j] - x(j));
}

}  // namespace zorvan
