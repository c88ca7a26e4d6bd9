// The clustering radius of the population. Every K records it halves when
// more than half of K candidates were rejected, grows tenfold when none was
// (while the population is small) and shrinks by a tenth otherwise; it is
// first set from the problem size and the last record's travel.
#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "multistart/multistart_population.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr double kManyRejections = 0.5;  // share of K above which the radius halves
constexpr double kShrinkFactor = 0.5;
constexpr double kGrowFactor = 10.0;
constexpr double kSmallPopulation = 5.0;  // records (times K) up to which the radius may grow
constexpr double kSomeRejectionsFactor = 0.9;
constexpr double kFirstRadiusPerSqrtN = 0.1;

}  // namespace

void MultiStartPopulation::update_radius() {
  const double k = static_cast<double>(max_rejections_);
  if (radius_ > 0.0 && record_count_ > 0 && records_since_update_ >= max_rejections_) {
    if (rejections_ > kManyRejections * k) {
      radius_ *= kShrinkFactor;
    } else if (rejections_ == 0) {
      if (record_count_ <= kSmallPopulation * k) radius_ *= kGrowFactor;
    } else {
      radius_ *= kSomeRejectionsFactor;
    }
    rejections_ = 0;
    records_since_update_ = 0;
  } else if (radius_ <= 0.0 && record_count_ > 0) {
    const std::int32_t n = context->app_n;
    const double *start = start_points_.back();
    const double *final = final_points_.back();
    const double travel = start != nullptr && final != nullptr ? point_distance(start, final, n) : 0.0;
    radius_ = std::max(kFirstRadiusPerSqrtN * std::sqrt(static_cast<double>(n)), travel);
  }
}

}  // namespace multistart
}  // namespace zorvan
