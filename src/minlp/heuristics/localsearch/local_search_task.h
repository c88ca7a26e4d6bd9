// The heuristic task that searches an integer-feasible point with the
// Feasibility Jump local search; its solutions carry "LS" and its event line
// the NAME "LOCAL_SEARCH".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "minlp/heuristics/heuristic_task.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "minlp/heuristics/localsearch/local_search_result.h"
#include "zorvan.h"

namespace zorvan {

class LocalSearchTask : public HeuristicTask {
 public:
  // Named creator's name + "_local_search_" + the set's name, no node;
  // keeps a copy of the set.
  LocalSearchTask(ZorvanTask &creator, const LocalSearchParameters &parameters);

  // 1.
  std::int64_t get_duration() const override;
  void run_task() override;

  LocalSearchParameters parameters_;
};

// A LocalSearchTask, as the task factory slots make them.
std::unique_ptr<ZorvanTask> make_local_search_task(ZorvanTask &creator, const LocalSearchParameters &parameters);

// The JSON record of one run under "NLPBB"/"Heuristics"/"LocalSearch",
// when out_jsoninfo of host_context is set.
void add_local_search_json_info(ZV_context *host_context, const std::string &name, const LocalSearchResult &result);

}  // namespace zorvan
