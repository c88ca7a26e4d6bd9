// Records of finished heuristic runs in the main context's JSON report.
#include "minlp/heuristics/heuristic_json.h"

#include <cjson/cJSON.h>

#include <vector>

#include "context/context.h"

namespace zorvan {

namespace {

// The container at key of parent (case ignored), or null.
cJSON *member(cJSON *parent, const char *key) { return parent != nullptr ? cJSON_GetObjectItem(parent, key) : nullptr; }

}  // namespace

cJSON *heuristic_json_runs(ZV_context *main_context, const char *name) {
  if (main_context->options.out_jsoninfo == 0) return nullptr;
  cJSON *runs = member(member(member(static_cast<cJSON *>(main_context->jsonReport), "NLPBB"), "Heuristics"), name);
  return cJSON_IsArray(runs) ? runs : nullptr;
}

void add_heuristic_json_record(ZV_context *main_context, const char *array, const std::string &name, double seconds,
                               long long iterations, bool improved, long long position) {
  cJSON *runs = heuristic_json_runs(main_context, array);
  if (runs == nullptr) return;
  cJSON *record = cJSON_CreateObject();
  if (record == nullptr) return;
  cJSON_AddStringToObject(record, "Name", name.c_str());
  cJSON_AddNumberToObject(record, "Time", seconds);
  if (iterations >= 0) cJSON_AddNumberToObject(record, "NumberOfIterations", static_cast<double>(iterations));
  cJSON_AddNumberToObject(record, "HasImprovedBestSolution", improved ? 1 : 0);
  if (position < 0) {
    cJSON_AddItemToArray(runs, record);
    return;
  }
  // The position is kept in the object's number slot, which an object never
  // prints.
  record->valuedouble = static_cast<double>(position);
  // The records of larger positions come off the end and go back after it.
  std::vector<cJSON *> later;
  for (cJSON *run = runs->child; run != nullptr;) {
    cJSON *next = run->next;
    if (run->valuedouble > record->valuedouble) later.push_back(cJSON_DetachItemViaPointer(runs, run));
    run = next;
  }
  cJSON_AddItemToArray(runs, record);
  for (cJSON *run : later) cJSON_AddItemToArray(runs, run);
}

}  // namespace zorvan
