// The JSON record of one local-search run, appended to
// "NLPBB"/"Heuristics"/"LocalSearch" of the host's report when out_jsoninfo
// is on; nothing when the report or one of the three containers is missing.
#include <cjson/cJSON.h>

#include "minlp/heuristics/heuristic_json.h"
#include "minlp/heuristics/localsearch/local_search_task.h"

namespace zorvan {

void add_local_search_json_info(ZV_context *host_context, const std::string &name, const LocalSearchResult &result) {
  cJSON *runs = heuristic_json_runs(host_context, "LocalSearch");
  if (runs == nullptr) return;
  cJSON *record = cJSON_CreateObject();
  if (record == nullptr) return;
  cJSON_AddStringToObject(record, "Name", name.c_str());
  if (result.solution.empty()) {
    cJSON_AddStringToObject(record, "Status", "No feasible solution");
    cJSON_AddStringToObject(record, "TerminationReason", result.terminationReason.c_str());
  } else {
    cJSON_AddStringToObject(record, "Status", "Found feasible solution");
    cJSON_AddNumberToObject(record, "ObjectiveValue", result.objectiveValue);
  }
  cJSON_AddNumberToObject(record, "NumberOfIterations", static_cast<double>(result.numberOfIterations));
  cJSON_AddNumberToObject(record, "TotalEffort", static_cast<double>(result.totalEffort));
  cJSON_AddNumberToObject(record, "Time", result.time);
  cJSON_AddNumberToObject(record, "InitialNumberViolatedConstraint", result.initialNumberViolated);
  cJSON_AddNumberToObject(record, "FinalNumberViolatedConstraint", result.finalNumberViolated);
  cJSON_AddNumberToObject(record, "FeasibilityError", result.feasibilityError);
  cJSON_AddItemToArray(runs, record);
}

}  // namespace zorvan
