// Values, scores and violation of the local-search rows. A NaN activity
// gives a NaN score, so it is never taken for a row that holds.
#include "minlp/heuristics/localsearch/local_search_rows.h"

#include <cmath>

#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

// -max(0, excess), keeping a NaN.
double minus_positive_part(double excess) { return excess > 0.0 || std::isnan(excess) ? -excess : 0.0; }

}  // namespace

double constraint_score(const Constraint &row, double activity) {
  if (row.type == kEqualityRow) return -std::fabs(activity - row.rhs);
  if (row.type == kUpperRow) return minus_positive_part(activity - row.rhs);
  return minus_positive_part(row.rhs - activity);
}

double row_value(const Constraint &row, const std::vector<double> &values) {
  if (row.terms.empty()) return row.rhs;
  double sum = 0.0;
  for (const ConstraintQuadStruct &term : row.terms) {
    const double x = values[term.first];
    sum += term.second == -1 ? term.coefficient * x : term.coefficient * x * values[term.second];
  }
  return sum;
}

double moved_activity(const VariableRowCoefficients &record, const std::vector<double> &values, double activity,
                      double x, double d) {
  double cross = 0.0;
  for (const auto &[k, c] : record.cross) cross += c * values[k];
  return activity + record.linear * d + cross * d + record.square * d * (2.0 * x + d);
}

bool is_violated(const Constraint &row, double activity) {
  return constraint_score(row, activity) < -row.feasibilityTolerance;
}

}  // namespace zorvan
