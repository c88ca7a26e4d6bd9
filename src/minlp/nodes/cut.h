// One linear row lower_bound <= sum values[k] x[variable_indices[k]] <=
// upper_bound over the model's variables. Built once, then shared read-only
// (std::shared_ptr<const Cut>) by node cut lists, pools, the time-stamp
// sets and the tasks that apply it. A missing bound is -DBL_MAX or +DBL_MAX,
// never an infinity.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <vector>

#include "minlp/nodes/cut_type.h"
#include "zorvan.h"

class OsiRowCut;

namespace zorvan {

// The index of a model constraint.
using ConstraintId = std::int64_t;

// What the Osi constructor throws for a row with an element in an LP column
// that stands for no kept variable (the node LP's objective column): such a
// row gives no cut, and a cut pass skips it.
class UnmappedColumnError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Cut;
using CutList = std::vector<std::shared_ptr<const Cut>>;

class Cut {
 public:
  // Every constructor sorts the entries by variable index, computes the norm
  // and rejects a repeated index (check_duplicates); a failure builds nothing.

  // From arrays of equal, non-zero length; the bounds are not checked.
  Cut(CutType cut_type, const std::vector<std::int32_t> &variable_indices, const std::vector<double> &values,
      double lower_bound, double upper_bound);
  // The stored row and bounds of constraint constraint_id of zc.
  Cut(ZV_context *zc, ConstraintId constraint_id, CutType cut_type);
  // A Cgl row cut on the node LP, its columns mapped to the variables that
  // presolve kept in zc; crossed bounds fail, a column outside the map
  // throws UnmappedColumnError.
  Cut(ZV_context *zc, const OsiRowCut &osi_cut, CutType cut_type);

  // The amount by which the row misses its bounds at the dense point x, 0
  // when satisfied (the upper side counts when both are missed).
  double violation(const double *x) const;
  // violation / norm: the distance from x to the violated side.
  double efficacy(const double *x) const;
  // The cosine of the angle between the two coefficient vectors. Efficacy
  // and parallelism are 0 for a cut without entries or of norm 0.
  double parallelism(const Cut &other) const;
  void compute_norm();
  // Fails on the first repeated index of the sorted variable_indices.
  void check_duplicates() const;

  CutType cut_type;
  double lower_bound;
  double upper_bound;
  std::vector<std::int32_t> variable_indices;  // strictly increasing
  std::vector<double> values;
  double norm = 0.0;  // Euclidean norm of values

 private:
  // Sorts the entries by index, computes the norm, rejects a repeated index.
  void normalize();
};

// The four-line printed form: type, bounds, indices, values.
std::ostream &operator<<(std::ostream &out, const Cut &cut);

}  // namespace zorvan
