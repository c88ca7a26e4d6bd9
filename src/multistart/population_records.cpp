// The records of the population and their clusters: records whose final
// objectives are nearly equal (tolerance max(ms_savetol, 1e-4), relative
// above 1) share a cluster; each record counts the members of its cluster.
#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "linalg/tolerance.h"
#include "multistart/multistart_population.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr double kLeastClusterTolerance = 1e-4;
constexpr double kRejectionShare = 0.1;
constexpr std::int32_t kFewestRejections = 10;
constexpr std::int32_t kMostRejections = 20;

}  // namespace

// K is a tenth of ms_maxsolves, rounded down and held within 10 to 20: 50 solves give 10, 155 give
// 15, 1000 give 20.
std::int32_t max_rejections_of(const ZV_context *zc) {
  const double share = std::floor(kRejectionShare * static_cast<double>(zc->options.ms_maxsolves));
  return static_cast<std::int32_t>(
      std::clamp(share, static_cast<double>(kFewestRejections), static_cast<double>(kMostRejections)));
}

MultiStartPopulation::MultiStartPopulation(ZV_context *context, double radius, std::int32_t max_rejections)
    : context(context), radius_(radius), max_rejections_(max_rejections) {}

// Keeps the two point pointers without copying the values, so the arrays must outlive their use by
// update_radius.
void MultiStartPopulation::add_population_record(double final_objective, int return_code,
                                                 const double *start_point, const double *final_point,
                                                 std::int32_t rejected) {
  // A failed solve leaves records, clusters and the rejection tally untouched; it only raises the
  // failure count that unseen_estimate reads.
  if (return_code != 0) {
    ++failed_count_;
    return;
  }
  // Must precede update_clusters, which reads the new objective at the index of the new cluster
  // id.
  final_objectives_.push_back(final_objective);
  start_points_.push_back(start_point);
  final_points_.push_back(final_point);
  ++record_count_;
  update_clusters();
  ++records_since_update_;
  rejections_ += rejected;
}

void MultiStartPopulation::update_clusters() {
  cluster_ids_.push_back(-1);
  multiplicities_.push_back(1);
  const std::size_t k = cluster_ids_.size() - 1;
  const double tolerance = std::max(context->options.ms_savetol, kLeastClusterTolerance);
  // The first match decides, so clusters can chain: with tolerance 1e-4, objectives 0, 0.00008 and
  // 0.00016 share one cluster through the middle record.
  for (std::size_t j = 0; j < k; ++j) {
    if (cluster_ids_[j] >= 0 && nearlyEqual(final_objectives_[j], final_objectives_[k], tolerance) != 0) {
      cluster_ids_[k] = cluster_ids_[j];
      break;
    }
  }
  // A record still at -1 matches nothing here, since earlier records all hold ids from 0 up.
  for (std::size_t j = 0; j < k; ++j) {
    if (cluster_ids_[j] != cluster_ids_[k]) continue;
    ++multiplicities_[k];
    ++multiplicities_[j];
  }
  if (cluster_ids_[k] == -1) cluster_ids_[k] = distinct_count_++;
  // Recounted in full because a joining record can end another's singleton status: multiplicities
  // 1, 1 become 2, 1, 2.
  singleton_count_ = static_cast<std::int32_t>(std::count(multiplicities_.begin(), multiplicities_.end(), 1));
}

}  // namespace multistart
}  // namespace zorvan
