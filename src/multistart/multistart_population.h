// The local solutions the multistart found from random start points: the
// clusters of their objectives, the clustering radius that filters new random
// start points, and the quantities of the rule-based stop. One population per
// time stamp; the machine writes it only while it passes a time stamp, tasks
// read that of their start time stamp.
#pragma once

#include <cstdint>
#include <vector>

#include "zorvan.h"

namespace zorvan {
namespace multistart {

class MultiStartPopulation {
 public:
  // An empty population of the user's context.
  MultiStartPopulation(ZV_context *context, double radius, std::int32_t max_rejections);

  // Whether x lies within the radius of a recorded start point, or within
  // the radius of a recorded final point whose objective is strictly better
  // than the model's at x. The model is evaluated on evaluation_context (a
  // context of the calling task, never the shared user's context), at most
  // once; a failed evaluation counts as not better.
  bool is_in_known_basin(const double *x, ZV_context *evaluation_context) const;

  // A solve that returned 0 becomes a record (its cluster found, the
  // rejected candidates counted); any other code only counts as failed. The
  // points are not copied and must outlive the population.
  void add_population_record(double final_objective, int return_code, const double *start_point,
                             const double *final_point, std::int32_t rejected);
  // The cluster and multiplicities of the last record.
  void update_clusters();
  // After K records: halve, widen or shrink the radius by the rejections
  // seen; the first time, set it from the problem size and the last record.
  void update_radius();

  double rule_tolerance() const;
  // The estimated share of local solutions not yet seen.
  double unseen_estimate() const;
  double singleton_fraction() const;
  // More than one record and rule_tolerance >= unseen_estimate +
  // singleton_fraction: the rule-based stop of the multistart.
  bool rule_says_stop() const;

  ZV_context *context;  // the user's context; not owned
  double radius_ = 0.0;
  std::int32_t max_rejections_ = 0;  // K
  std::int32_t rejections_ = 0;      // since the last radius update
  std::int32_t record_count_ = 0;
  std::int32_t records_since_update_ = 0;
  std::vector<std::int32_t> cluster_ids_;
  std::vector<std::int32_t> multiplicities_;
  std::int32_t distinct_count_ = 0;  // also the next cluster id
  std::int32_t singleton_count_ = 0;
  std::int32_t failed_count_ = 0;
  std::vector<double> final_objectives_;
  std::vector<const double *> start_points_;  // n values each, or null
  std::vector<const double *> final_points_;
};

// Euclidean distance of two n-vectors; the largest finite double when
// either is missing.
double point_distance(const double *a, const double *b, std::int32_t n);

// K of a run: floor(0.1 ms_maxsolves) (the option's value) within [10, 20].
std::int32_t max_rejections_of(const ZV_context *zc);

}  // namespace multistart
}  // namespace zorvan
