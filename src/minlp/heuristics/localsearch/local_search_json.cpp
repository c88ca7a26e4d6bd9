// The JSON record of one local-search run, appended to
// "NLPBB"/"Heuristics"/"LocalSearch" of the host's report when out_jsoninfo
// is on; nothing when the report or one of the three containers is missing.
#include <cjson/cJSON.h>

#include "context/context.h"
#include "minlp/heuristics/localsearch/local_search_task.h"

namespace zorvan {

namespace {

// The container at key of parent (case ignored), or null.
cJSON *member(cJSON *parent, const char *key) { return parent != nullptr ? cJSON_GetObjectItem(parent, key) : nullptr; }

}  // namespace

void add_local_search_json_info(ZV_context *host_context, const std::string &name, const LocalSearchResult &result) {
  if (host_context->options.out_jsoninfo == 0) return;
  cJSON *runs = member(member(member(static_cast<cJSON *>(host_context->jsonReport), "NLPBB"), "Heuristics"),
                       "LocalSearch");
  if (!cJSON_IsArray(runs)) return;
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
