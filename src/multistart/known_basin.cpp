// The clustering test of a random start candidate: in a known basin when it
// lies within the radius of a recorded start point, or within the radius of
// a recorded final point that is strictly better than the candidate itself.
#include <cfloat>
#include <cmath>
#include <vector>

#include "context/context.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/point_evaluation.h"
#include "multistart/multistart_population.h"

namespace zorvan {
namespace multistart {

double point_distance(const double *a, const double *b, std::int32_t n) {
  if (a == nullptr || b == nullptr) return DBL_MAX;
  double sum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

namespace {

// The objective at the candidate, evaluated on first request.
class CandidateObjective {
 public:
  CandidateObjective(ZV_context *zc, const double *x, std::int32_t n) : zc_(zc), x_(x, x + n) {}

  // False when the model could not be evaluated there.
  bool get(double *objective) {
    if (!evaluated_) {
      std::vector<double> c(static_cast<std::size_t>(zc_->app_m > 0 ? zc_->app_m : 1));
      code_ = evaluate_model_at(zc_, x_.data(), &objective_, c.data());
      evaluated_ = true;
    }
    *objective = objective_;
    return code_ == 0;
  }

 private:
  ZV_context *zc_;
  std::vector<double> x_;
  bool evaluated_ = false;
  int code_ = 0;
  double objective_ = 0.0;
};

}  // namespace

bool MultiStartPopulation::is_in_known_basin(const double *x, ZV_context *evaluation_context) const {
  const std::int32_t n = context->app_n;
  CandidateObjective candidate(evaluation_context, x, n);
  for (std::size_t i = 0; i < final_objectives_.size(); ++i) {
    if (point_distance(start_points_[i], x, n) <= radius_) return true;
    if (point_distance(final_points_[i], x, n) > radius_) continue;
    double objective = 0.0;
    if (candidate.get(&objective) && is_better_value(context, final_objectives_[i], objective)) return true;
  }
  return false;
}

}  // namespace multistart
}  // namespace zorvan
