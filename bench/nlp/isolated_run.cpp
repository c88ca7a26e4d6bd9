// Processor time of the solving process and the forked run of one solve.
#include <ctime>

#include "common/isolated_child.h"
#include "solve_result.h"

namespace nlpbench {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void setStatusText(SolveResult &r, const char *text) { benchchild::setFailure(r, text); }

SolveResult runIsolated(const std::function<SolveResult()> &solve, double limit, bool showLog) {
  return benchchild::runIsolated<SolveResult>(solve, limit, showLog);
}

}  // namespace nlpbench
