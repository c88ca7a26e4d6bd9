// State 14 of the hybrid method: the rounding heuristic at a fractional
// master point, then branching.
#include "minlp/classic/hqg_steps.h"

HqgStep hqgRound(HqgCall &call) {
  call.hqg->nState = HQG_STATE_BRANCH;
  return std::nullopt;
}
