// The LP of a node whose sub-solve left no Clp model to wrap: every linear
// constraint (every constraint of a problem known to be convex) linearised
// at the node's point, cLo - c(x*) + J x* <= J x <= cUp - c(x*) + J x*, and
// for a linear objective or a convex problem an epigraph column t with the
// row t >= f(x*) + g . (x - x*). The model is loaded, never solved.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <coin/CoinPackedMatrix.hpp>

#include "context/context.h"
#include "minlp/nodes/node_lp_relaxation.h"
#include "minlp/nodes/unscaled_presolved.h"

namespace zorvan {

namespace {

constexpr double kInfinity = DBL_MAX;  // the missing-bound marker of the presolved problem
constexpr std::int32_t kLinearType = 1;
constexpr std::int32_t kConvex = 1;

// Row-ordered arrays of the matrix and the row bounds.
struct Rows {
  std::vector<double> elements;
  std::vector<int> columns;
  std::vector<CoinBigIndex> starts;
  std::vector<int> lengths;
  std::vector<double> lower;
  std::vector<double> upper;

  void open(double row_lower, double row_upper) {
    starts.push_back(static_cast<CoinBigIndex>(elements.size()));
    lengths.push_back(0);
    lower.push_back(row_lower);
    upper.push_back(row_upper);
  }
  // Appends value in column to the open row; shift (the term at the node's
  // point) moves each finite bound of the row.
  void append(int column, double value, double shift) {
    elements.push_back(value);
    columns.push_back(column);
    ++lengths.back();
    if (lower.back() != -kInfinity) lower.back() += shift;
    if (upper.back() != kInfinity) upper.back() += shift;
  }
};

void add_constraint_rows(Rows &rows, ZV_context *solved, const UnscaledPresolved &p) {
  const bool every_row = solved->convexFlag == kConvex;
  std::int32_t current = -1;
  for (std::int64_t l = 0; l < solved->pre_nnzJ; ++l) {
    const std::int32_t i = solved->pre_jacIndexCons[l];
    if (!every_row && (solved->pre_cType == nullptr || solved->pre_cType[i] != kLinearType)) continue;
    if (i != current) {
      const double value = p.row_value(i);
      const double lower = p.row_lower(i), upper = p.row_upper(i);
      rows.open(lower != -kInfinity ? lower - value : lower, upper != kInfinity ? upper - value : upper);
      current = i;
    }
    const std::int32_t j = solved->pre_jacIndexVars[l];
    const double entry = p.jacobian(l);
    rows.append(j, entry, p.x(j) * entry);
  }
}

// t >= f + g . (x - x*) as g . x - t <= g . x* - f.
void add_objective_row(Rows &rows, ZV_context *solved, const UnscaledPresolved &p) {
  const std::int32_t n = solved->pre_n;
  rows.open(-kInfinity, -p.objective());
  for (std::int32_t k = 0; k < n; ++k) {
    const double g = p.gradient(k);
    rows.append(k, g, p.x(k) * g);
  }
  rows.elements.push_back(-1.0);
  rows.columns.push_back(n);
  ++rows.lengths.back();
}

}  // namespace

void build_linearized_lp(ClpSimplex &model, ZV_context *solved) {
  const UnscaledPresolved p(solved);
  const std::int32_t n = solved->pre_n;
  std::vector<double> column_lower, column_upper, cost(static_cast<std::size_t>(n), 0.0);
  column_lower.reserve(static_cast<std::size_t>(n) + 1);
  column_upper.reserve(static_cast<std::size_t>(n) + 1);
  for (std::int32_t j = 0; j < n; ++j) {
    column_lower.push_back(p.lower(j));
    column_upper.push_back(p.upper(j));
  }
  Rows rows;
  add_constraint_rows(rows, solved, p);
  if (solved->convexFlag == kConvex || solved->pre_objType == kLinearType) {
    column_lower.push_back(-kInfinity);
    column_upper.push_back(kInfinity);
    cost.push_back(1.0);
    add_objective_row(rows, solved, p);
  }
  const int column_count = static_cast<int>(column_lower.size());
  const int row_count = static_cast<int>(rows.starts.size());
  if (rows.elements.size() > static_cast<std::size_t>(std::numeric_limits<CoinBigIndex>::max()))
    throw std::length_error("build_linearized_lp: more matrix elements than the LP can hold.");
  const CoinPackedMatrix matrix(false, column_count, row_count, static_cast<CoinBigIndex>(rows.elements.size()),
                                rows.elements.data(), rows.columns.data(), rows.starts.data(), rows.lengths.data());
  model.loadProblem(matrix, column_lower.data(), column_upper.data(), cost.data(), rows.lower.data(),
                    rows.upper.data(), nullptr);
}

}  // namespace zorvan
