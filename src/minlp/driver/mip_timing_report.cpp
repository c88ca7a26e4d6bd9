// The MINLP timing block: the whole run's wall and CPU time, then one line
// per MINLP time slot with its seconds and its percentage of the wall time
// (0 when the wall time is not positive). Methods 1 and 4 show the relaxed
// and fixed-integer slots, method 2 the three slots of its master,
// fixed-integer and feasibility problems.
#include "minlp/driver/mip_timing_report.h"

#include "context/context.h"
#include "minlp/driver/mip_timers.h"

namespace zorvan {

namespace {

constexpr int kMethodTaskBranchAndBound = 1;
constexpr int kMethodHybrid = 2;
constexpr int kMethodStandardBranchAndBound = 4;

enum class Shown { Always, BranchAndBound, Hybrid };

struct TimingLine {
  const char *label;
  int slot;
  Shown shown;
};

constexpr TimingLine kLines[] = {
    {"Time spent in all node subproblems  ", kNodeSubproblemSlot, Shown::Always},
    {"  Root node subproblem              ", kRootSubproblemSlot, Shown::Always},
    {"  Relaxed subproblems               ", kRelaxedSubproblemSlot, Shown::BranchAndBound},
    {"  Fixed int subproblems             ", kFixedIntSubproblemSlot, Shown::BranchAndBound},
    {"  HQG master subproblems            ", kHqgMasterSubproblemSlot, Shown::Hybrid},
    {"  HQG fixed int subproblems         ", kFixedIntSubproblemSlot, Shown::Hybrid},
    {"  HQG feasibility subproblems       ", kHqgFeasibilitySubproblemSlot, Shown::Hybrid},
    {"Time spent in heuristic search      ", kHeuristicSearchSlot, Shown::Always},
    {"Time spent in rounding              ", kRoundingTimeSlot, Shown::Always},
    {"Time spent in strong branching      ", kStrongBranchingSlot, Shown::Always},
};

bool is_shown(Shown shown, int method) {
  switch (shown) {
    case Shown::BranchAndBound:
      return method == kMethodTaskBranchAndBound || method == kMethodStandardBranchAndBound;
    case Shown::Hybrid:
      return method == kMethodHybrid;
    case Shown::Always:
      break;
  }
  return true;
}

}  // namespace

void write_minlp_timing(const ZV_context *zc, FILE *file) {
  const double total = mip_solve_seconds(zc);
  std::fprintf(file, "\nTiming information for MINLP\n----------------------------\n");
  std::fprintf(file, "Total program time (secs)           =  %12.5f (%10.3f CPU time)\n", total,
               mip_solve_cpu_seconds(zc));
  for (const TimingLine &line : kLines) {
    if (!is_shown(line.shown, zc->options.mip_method)) continue;
    const double seconds = timer_slot_seconds(zc, line.slot);
    std::fprintf(file, "%s=  %12.5f ( %4.1f%% )\n", line.label, seconds, total > 0.0 ? 100.0 * seconds / total : 0.0);
  }
  std::fprintf(file, "\n");
}

}  // namespace zorvan
