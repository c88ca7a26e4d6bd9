// The report of the task-based branch and bound: the EXIT line, the final
// statistics, the cut and heuristic tables, the vectors and the JSON additions.
#pragma once

#include "minlp/driver/counter.h"
#include "minlp/driver/time_stamp_data.h"
#include "zorvan.h"

namespace zorvan {

class MachineGlobalData;

// The EXIT text of code under the final convexity status.
void print_nlpbb_exit_text(ZV_context *zc, int code, int convexity);
// Everything after the EXIT line, through the closing rule.
void print_nlpbb_statistics(ZV_context *zc, const TimeStampData &last, Counter restarts);
// With out_jsoninfo 1: "Output" with the machine's record and "Status", and
// the depth, restarts and cut counters in "NLPBB".
void add_nlpbb_json(ZV_context *zc, MachineGlobalData &machine, int code, const TimeStampData &last,
                    Counter restarts);

}  // namespace zorvan
