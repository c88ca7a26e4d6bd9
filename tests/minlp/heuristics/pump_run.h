// Machine runs of one feasibility pump made by a pass task on a hand-made
// node: what the pump's run record held when it ended, and its progress
// lines (mip_outsub 1, written into the tasks' logs in a scratch directory).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/counter.h"
#include "minlp/driver/heuristic_statistics.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/node_nlpbb.h"
#include "zorvan.h"

namespace heuristictest {

struct PumpOutcome {
  zorvan::Counter iterations = -1;
  std::vector<std::shared_ptr<zorvan::Solution>> solutions;
  std::string extra;  // the event line
  std::string name;
  std::string log;    // the tasks' logs, in start order
  zorvan::HeuristicStatistics statistics;  // of the last time stamp
};

// A pump from point on node (a cut pass is added to it; the pump takes
// round 0), or without a node when node is empty, made by a pass task with
// restart index 1, on that many threads.
PumpOutcome run_pump(ZV_context *main_context, std::shared_ptr<zorvan::NodeNLPBB> node,
                     const std::vector<double> &point, int threads = 1);

}  // namespace heuristictest
