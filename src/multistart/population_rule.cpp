// The quantities of the rule-based stop of the multistart: a tolerance from
// the problem size (or ms_terminaterule_tol), the estimated share of unseen
// local solutions and the share of records seen only once.
#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "multistart/multistart_population.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr double kLeastRuleTolerance = 0.05;
constexpr double kLargestRuleTolerance = 0.2;

}  // namespace

double MultiStartPopulation::rule_tolerance() const {
  if (context->options.ms_terminaterule_tol > 0.0) return context->options.ms_terminaterule_tol;
  const double size = static_cast<double>(context->app_n) + static_cast<double>(context->app_m);
  if (size < 1.0) return kLeastRuleTolerance;
  return std::clamp(std::sqrt(std::log10(size) / size), kLeastRuleTolerance, kLargestRuleTolerance);
}

double MultiStartPopulation::unseen_estimate() const {
  const auto records = static_cast<double>(cluster_ids_.size());
  if (records < 2.0) return 1.0;
  return (distinct_count_ + failed_count_) / (failed_count_ + records);
}

double MultiStartPopulation::singleton_fraction() const {
  const auto records = static_cast<double>(cluster_ids_.size());
  if (records < 1.0) return 1.0;
  return singleton_count_ / records;
}

bool MultiStartPopulation::rule_says_stop() const {
  return record_count_ > 1 && rule_tolerance() >= unseen_estimate() + singleton_fraction();
}

}  // namespace multistart
}  // namespace zorvan
