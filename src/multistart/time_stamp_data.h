// The data of one time stamp of the multistart machine: the solutions of the
// solves published for it (the base pool, and the optimal pool that takes
// only final solutions of solves that returned 0), their statistics, their
// solve ids, the population of random-start solutions and the stop request
// of a host routine. The machine names it MachineGlobalData::TimeStampData.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bnblib/solution_pool.h"
#include "bnblib/time_stamp_data.h"
#include "minlp/driver/nlp_statistics.h"
#include "minlp/driver/solution.h"
#include "multistart/multistart_population.h"

namespace zorvan {
namespace multistart {

class MachineGlobalData;

class TimeStampData : public bnblib::AbstractTimeStampData {
 public:
  // Empty pools, zero statistics, no finished solves, an empty population
  // with radius 0 and K from ms_maxsolves, no stop.
  explicit TimeStampData(MachineGlobalData &machine);

  // The finished solves ordered by solve id: the order in which the machine
  // takes them, since the order of publication follows thread timing.
  std::vector<std::int64_t> finished_solves_by_id() const;
  // Offers a solve's final solution to optimal_pool_ when the solve
  // returned 0; any other solution is ignored.
  void offer_optimal_solution(const std::shared_ptr<Solution> &solution);

  bnblib::SolutionPool optimal_pool_;
  ZorvanNlpStatistics nlp_statistics_;
  std::vector<std::int64_t> finished_solves_;  // in the order of publication
  MultiStartPopulation population_;
  bool stop_ = false;  // a host routine of a solve asked to stop
};

}  // namespace multistart
}  // namespace zorvan
