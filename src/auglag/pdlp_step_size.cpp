/*
 * Pure arithmetic without state: pdlpNextStepSize takes the limit that pdlpStepLimit computes.
 */
#include "auglag/pdlp_step_size.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kLimitShrinkPower = -0.3;
constexpr double kGrowthPower = -0.6;
constexpr double kFirstIterationGrowth = 2.0;

}  // namespace

// A NaN coupling gives a NaN limit, which rejects the trial.
double pdlpStepLimit(double n, double d) { return d <= 0.0 ? DBL_MAX : n / d; }

double pdlpNextStepSize(double limit, double eta, int64_t w, bool accepted) {
  if (w <= 1 && accepted) return kFirstIterationGrowth * eta;
  // At w = 1 the limit factor would be 0 and so would the step; counting from 2 makes it about
  // 0.19.
  const double wd = static_cast<double>(std::max<int64_t>(w, 2));
  return std::min(limit * (1.0 - std::pow(wd, kLimitShrinkPower)), eta * (1.0 + std::pow(wd, kGrowthPower)));
}
