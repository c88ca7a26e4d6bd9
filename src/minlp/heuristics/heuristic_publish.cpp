// The publishing function of the heuristic tasks: what one finished run adds
// to its targeted time stamp and to the JSON report. It runs under the
// machine's mutex, so concurrent runs never interleave their updates.
#include "minlp/driver/machine_global_data.h"
#include "minlp/heuristics/heuristic_json.h"
#include "minlp/heuristics/heuristic_task.h"

namespace zorvan {

void publish_heuristic_results(ZorvanTask::DynamicData &data, TimeStampData &t, HeuristicIndex heuristic,
                               const HeuristicReport &report) {
  const bool improved = ZorvanTask::has_improved_best_solution(data);
  const double seconds = ZorvanTask::get_elapsed_time(data);
  ZorvanTask::publish_results(data, t);
  HeuristicStatistics &statistics = t.heuristic_statistics[heuristic];
  statistics.calls += 1;
  statistics.time += seconds;
  if (improved) statistics.successes += 1;
  if (report.json_array != nullptr) {
    add_heuristic_json_record(data.task->get_machine().context_, report.json_array, data.task->get_name(), seconds,
                              report.iterations, improved, report.position);
  }
}

}  // namespace zorvan
