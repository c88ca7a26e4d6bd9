// The cost of a quadratic row along one variable: how far t lies on the
// violated side of g(t) = a t^2 + b t + c against the row's type, weighted by
// the row's weight between or beyond the roots; never negative for w >= 0.
#include "minlp/heuristics/localsearch/local_search_rows.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

double quadratic_violation(const QuadConstRoots &roots, double t) {
  const double a = roots.quadratic;
  if (roots.noRealRoot) {
    // g keeps the sign of a: it is the violation itself, unweighted.
    const double g = (a * t + roots.linear) * t + roots.constant;
    if (a > 0.0 && roots.type != kLowerRow) return g;
    if (a < 0.0 && roots.type != kUpperRow) return -g;
    return 0.0;
  }
  const double p = roots.weight * (t - roots.lowerRoot) * (t - roots.upperRoot);
  const bool inside = roots.lowerRoot <= t && t <= roots.upperRoot;
  if (roots.type == kEqualityRow) return inside ? -p : p;
  const bool violated_inside = (a > 0.0 && roots.type == kLowerRow) || (a < 0.0 && roots.type == kUpperRow);
  const bool violated_outside = (a > 0.0 && roots.type == kUpperRow) || (a < 0.0 && roots.type == kLowerRow);
  if (inside) return violated_inside ? -p : 0.0;
  return violated_outside ? p : 0.0;
}

}  // namespace zorvan
