// A context of real model variables whose presolved problem a test writes by
// hand, as a solve would leave it: the arrays live in the fixture and the
// context's own ones come back when it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace minlptest {

struct PreparedPresolve {
  // n model variables of these types (continuous when empty) and bounds
  // [-1e20, 1e20]; every variable kept (presolved index = model index).
  explicit PreparedPresolve(int n, const std::vector<int> &types = {});
  ~PreparedPresolve();
  PreparedPresolve(const PreparedPresolve &) = delete;
  PreparedPresolve &operator=(const PreparedPresolve &) = delete;

  // Points the context at the vectors below (sizes from x, c and jac) and
  // sets its presolved scalars.
  ZV_context *install();

  // Presolved problem; l holds pre_m constraint multipliers, then pre_n
  // bound multipliers (zero when left empty).
  std::vector<double> x, lower, upper, gradient, l;
  double f = 0.0;
  std::vector<double> c, c_lower, c_upper;
  std::vector<std::int32_t> c_type;
  std::vector<double> jac;
  std::vector<std::int32_t> jac_cons, jac_vars;
  std::vector<double> scale_factors;  // pre_m + 1 when the test scales
  std::int32_t objective_type = 0;
  std::int32_t convex = 0;
  std::int32_t transform_state = 0;
  // Presolve's maps of the model variables.
  std::vector<std::int32_t> removed, presolved_index;

  zvtest::ContextFixture context;

 private:
  struct Saved;
  Saved *saved_;
};

}  // namespace minlptest
