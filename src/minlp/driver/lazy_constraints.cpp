// After a sub-solve with a usable point, the host's lazy-constraint routine
// sees the sub-context and may append rows to it; each appended row becomes
// a lazy-constraint cut of the run. The routine runs as a host routine of
// the main context: serialised unless concurrent_evals is on, and refused
// (-515) when it calls a locking routine on the main context.
#include "minlp/driver/lazy_constraints.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/api_guard.h"
#include "context/context.h"
#include "eval/host_step.h"
#include "minlp/driver/return_codes.h"
#include "minlp/nodes/cut.h"

namespace zorvan {

namespace {

// A lazy row cuts off a point that misses its bounds by more than this.
constexpr double kLazyRowViolation = 1e-6;

// True when one of the cuts from index first on cuts off the point x.
bool cuts_off(const CutList &cuts, std::size_t first, const std::vector<double> &x) {
  for (std::size_t k = first; k < cuts.size(); ++k)
    if (cuts[k]->violation(x.data()) > kLazyRowViolation) return true;
  return false;
}

}  // namespace

double call_row_routine(ZV_context *main_context, ZV_context *solved, ZV_point_routine routine, void *user_params,
                        const std::string &caller) {
  const std::int32_t rows_before = solved->app_m;
  const auto start = std::chrono::steady_clock::now();
  {
    const ContextServingScope serving(main_context);
    const RowRoutineScope rows(solved, main_context);
    (void)runHostStep(serializeHostRoutines(main_context),
                      [&] { return routine(solved, solved->app_x, solved->app_l, user_params); });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // An update starts the sub-context's next solve and forgets how its
  // solved arrays are scaled and signed: only new rows (or a failed
  // builder call, which the update reports) need it.
  if (solved->app_m == rows_before && solved->stickyError == 0) return seconds;
  if (const int code = ZV_update(solved))
    throw std::runtime_error(caller + ": 'ZV_update'; return code: " + std::to_string(code) + ".");
  return seconds;
}

double call_lazy_constraint_routine(ZV_context *main_context, ZV_context *solved, const std::string &caller) {
  return call_row_routine(main_context, solved, main_context->mipLazyConsCallback,
                          main_context->mipLazyConsUserParams, caller);
}

bool check_lazy_constraints(ZV_context *main_context, ZV_context *solved, int return_code,
                            ZorvanTask::DynamicData &data) {
  if (!is_feasible_point_code(return_code)) return true;
  if (main_context->mipLazyConsCallback == nullptr) return true;
  const std::int32_t rows_before = solved->app_m;
  data.lazy_constraint_time += call_lazy_constraint_routine(main_context, solved, "check_lazy_constraints");
  const std::int32_t rows_after = solved->app_m;
  if (rows_after <= rows_before) return rows_after == rows_before;
  for (std::int32_t row = rows_before; row < rows_after; ++row)
    data.lazy_constraints.push_back(std::make_shared<const Cut>(solved, row, CUT_LAZY_CONSTRAINT));
  return false;
}

bool LazyRounds::point_stands(ZV_context *main_context, ZV_context *solved, int return_code,
                              ZorvanTask::DynamicData &data) {
  if (settled_) return true;
  // The routine's rows may move the solved arrays; the point is kept first.
  const std::vector<double> point(solved->app_x, solved->app_x + solved->app_n);
  const std::size_t first_new = data.lazy_constraints.size();
  if (check_lazy_constraints(main_context, solved, return_code, data)) return true;
  ++rounds_;
  settled_ = rounds_ >= kMostRounds || !cuts_off(data.lazy_constraints, first_new, point);
  return false;
}

}  // namespace zorvan
