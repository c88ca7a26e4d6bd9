// Runs Zorvan's mixed-integer solver with its defaults apart from the output,
// the thread count, the wall-time limit and the gap tolerances: MILPs read
// by ZV_read_problem, MINLPs built by the text-model loader.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/zorvan_options.h"
#include "context/context.h"
#include "mip_result.h"
#include "zorvan.h"

namespace minlpbench {
namespace {

bool ok(int rc) { return rc == 0; }

bool applySettings(ZV_context *zc, const MipSettings &s) {
  bool set = ok(ZV_set_int_param_by_name(zc, "outlev", s.showLog ? 1 : 0)) &&
             ok(ZV_set_int_param_by_name(zc, "mip_numthreads", s.threads)) &&
             ok(ZV_set_double_param_by_name(zc, "mip_maxtime_real", s.timeLimit)) &&
             ok(ZV_set_double_param_by_name(zc, "mip_opt_gap_abs", s.absGap)) &&
             ok(ZV_set_double_param_by_name(zc, "mip_opt_gap_rel", s.relGap));
  for (const auto &option : s.zorvanOptions) set = set && benchzorvan::setOption(zc, option.first, option.second);
  return set;
}

// Solves the loaded model; x receives the returned point when there is one.
MipResult solveLoaded(ZV_context *zc, const MipSettings &s, std::vector<double> &x) {
  MipResult r;
  if (!applySettings(zc, s)) {
    r.status = -1;
    setStatusText(r, "option rejected");
    return r;
  }
  const auto start = std::chrono::steady_clock::now();
  const int rc = ZV_solve(zc);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = rc;
  r.success = rc == 0;
  const std::string text = std::string(benchzorvan::statusName(rc, "internal error")) + " (" + std::to_string(rc) + ")";
  setStatusText(r, text.c_str());
  r.nodes = ZVL_get_mip_num_nodes(zc);
  r.solves = ZVL_get_mip_num_solves(zc);
  // The search writes its sub-solves' simplex totals into the context.
  r.lpIterations = zc->nLPIters;
  r.lpSolves = zc->nLPSolves;
  int n = 0;
  ZV_get_number_vars(zc, &n);
  x.assign(static_cast<size_t>(n), 0.0);
  const bool point = rc == 0 || (rc <= -100 && rc > -200) || (rc <= -400 && rc > -500);
  if (point && ok(ZV_get_mip_incumbent_x(zc, x.data())) && ok(ZV_get_mip_incumbent_obj(zc, &r.objective)))
    r.hasSolution = true;
  return r;
}

}  // namespace

MipResult solveMilpWithZorvan(const std::string &path, const MipSettings &settings) {
  ZV_context *zc = nullptr;
  MipResult r;
  if (!ok(ZV_new(&zc))) return setStatusText(r, "no context"), r;
  ZV_set_int_param_by_name(zc, "outlev", 0);
  const int read = ZV_read_problem(zc, path.c_str(), nullptr);
  if (!ok(read)) {
    r.status = read;
    setStatusText(r, "read failed");
  } else {
    std::vector<double> x;
    r = solveLoaded(zc, settings, x);
  }
  ZV_free(&zc);
  return r;
}

MipResult solveMinlpWithZorvan(const zvtest::MinlpModel &model, const MipSettings &settings) {
  ZV_context *zc = nullptr;
  MipResult r;
  if (!ok(ZV_new(&zc))) return setStatusText(r, "no context"), r;
  std::shared_ptr<void> callbackData;
  const int built = zvtest::loadMinlpModel(zc, model, callbackData);
  if (!ok(built)) {
    r.status = built;
    setStatusText(r, "model rejected");
  } else {
    std::vector<double> x;
    r = solveLoaded(zc, settings, x);
    // The point's own objective and violation, not only the solver's word.
    if (r.hasSolution) {
      r.hasSolution = zvtest::minlpObjective(model, x.data(), r.objective);
      r.violation = zvtest::minlpViolation(model, x.data());
    }
  }
  ZV_free(&zc);
  return r;
}

}  // namespace minlpbench
