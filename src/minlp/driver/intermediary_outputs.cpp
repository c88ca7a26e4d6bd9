// The branch and bound's parts of the JSON report (out_jsoninfo 1): the
// containers made with the machine, and the intermediary-output record of
// the incumbent and bound, appended at each display that shows a new one and
// written once more by the driver at the end of the run.
#include <cjson/cJSON.h>

#include <cfloat>
#include <cmath>

#include "linalg/timers.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/solution.h"
#include "output/json_report.h"

namespace zorvan {

namespace {

constexpr char kIntermediaryOutputs[] = "IntermediaryOutputs";
constexpr char kPositiveInfinity[] = "+inf";
constexpr char kNegativeInfinity[] = "-inf";

cJSON *report_root(const ZV_context *zc) {
  return zc->options.out_jsoninfo == 1 ? static_cast<cJSON *>(zc->jsonReport) : nullptr;
}

// The context keeps an infinite bound as the largest finite double.
void add_bound(cJSON *object, const char *key, double value) {
  if (std::fabs(value) < DBL_MAX) {
    cJSON_AddNumberToObject(object, key, value);
  } else {
    cJSON_AddStringToObject(object, key, value > 0.0 ? kPositiveInfinity : kNegativeInfinity);
  }
}

}  // namespace

void MachineGlobalData::create_json_containers() {
  cJSON *root = report_root(context_);
  if (root == nullptr) return;
  cJSON_AddArrayToObject(root, kIntermediaryOutputs);
  cJSON *heuristics = cJSON_AddObjectToObject(cJSON_AddObjectToObject(root, "NLPBB"), "Heuristics");
  for (const char *name : {"LocalSearch", "FeasibilityPump", "MPEC"}) cJSON_AddArrayToObject(heuristics, name);
}

void MachineGlobalData::add_intermediary_output(cJSON *object) {
  ZV_context *zc = context_;
  const auto &pool = get_current_time_stamp_data().solution_pool_->get_solutions();
  const auto *best = pool.empty() ? nullptr : static_cast<const Solution *>(pool.begin()->get());
  if (best != nullptr && best->feasible) {
    cJSON_AddNumberToObject(object, "Value", best->objective);
  } else {
    cJSON_AddStringToObject(object, "Value", minimises(zc) ? kPositiveInfinity : kNegativeInfinity);
  }
  jsonAddSolution(zc, object);
  add_bound(object, "Bound", zc->mipRelaxBound);
  cJSON_AddNumberToObject(object, "Time", mip_solve_seconds(zc));
  cJSON_AddNumberToObject(object, "CpuTime", mip_solve_cpu_seconds(zc));
  cJSON_AddNumberToObject(object, "PeakRSS_kb", static_cast<double>(peakMemoryKb()));
  cJSON_AddNumberToObject(object, "NumberOfNodes", zc->mipNumNodes);
}

void MachineGlobalData::append_intermediary_output() {
  cJSON *root = report_root(context_);
  cJSON *records = root != nullptr ? cJSON_GetObjectItemCaseSensitive(root, kIntermediaryOutputs) : nullptr;
  if (records == nullptr) return;
  cJSON *record = cJSON_CreateObject();
  cJSON_AddItemToArray(records, record);
  add_intermediary_output(record);
}

}  // namespace zorvan
