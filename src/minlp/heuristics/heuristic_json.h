// The JSON records of heuristic runs under "NLPBB"/"Heuristics" of the main
// context's report, which the machine creates when out_jsoninfo is on.
#pragma once

#include <string>

#include "zorvan.h"

struct cJSON;

namespace zorvan {

// The array "NLPBB"/"Heuristics"/name of the report; null when out_jsoninfo
// is off or a container is missing.
cJSON *heuristic_json_runs(ZV_context *main_context, const char *name);

// A finished feasibility pump ("FeasibilityPump", with its iterations when
// iterations >= 0) or MPEC ("MPEC") run: Name, Time, [NumberOfIterations,]
// HasImprovedBestSolution. A record with a position >= 0 (the start
// position of its task) goes before the first record of a larger position,
// so the array holds them in position order whatever order they came in;
// one without is appended.
void add_heuristic_json_record(ZV_context *main_context, const char *array, const std::string &name, double seconds,
                               long long iterations, bool improved, long long position = -1);

}  // namespace zorvan
