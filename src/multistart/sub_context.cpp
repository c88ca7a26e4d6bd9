// The factory of the multistart's sub-contexts and the routines it installs
// in them: the per-solve log and the work count that moves a solve's
// results later in deterministic units rather than by the clock.
#include "multistart/sub_context.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "bnblib/interrupt.h"
#include "context/alloc.h"
#include "context/clone.h"
#include "context/context.h"
#include "multistart/machine_global_data.h"
#include "multistart/ms_time_limit.h"
#include "output/message.h"

namespace zorvan {
namespace multistart {

namespace {

// Output level of a sub-solve whose log is written.
constexpr int kLoggedSubSolveOutlev = 6;
// Iterations of a sub-solve of the user's size per time stamp.
constexpr double kWorkPerTimeStamp = 20.0;
// The least maxtime of a sub-solve, in seconds.
constexpr double kLeastSubSolveTime = 0.001;

ZorvanTask::DynamicData &record_of(void *user_params) { return *static_cast<ZorvanTask::DynamicData *>(user_params); }

// The clone's maxtime from the time the run has left, capped by
// ms_sub_maxtime, never below kLeastSubSolveTime.
void set_time_limit(const ZV_context *user, ZV_context *clone) {
  const SolverOptions &o = user->options;
  const double left = o.maxtime - msElapsed(user);
  if (o.ms_maxtime_real > 0.0) clone->options.maxtime = std::min(std::max(left, kLeastSubSolveTime), o.ms_sub_maxtime);
  if (o.maxtime > 0.0) {
    const double capped = o.ms_sub_maxtime > 0.0 ? std::min(left, o.ms_sub_maxtime) : left;
    clone->options.maxtime = std::max(capped, kLeastSubSolveTime);
  }
}

// "zorvan_ms_<p - 1>.log" under outdir for the task started p-th (the root
// task, p = 0, writes none); a file that cannot be opened loses the output.
void open_solve_log(ZorvanTask::DynamicData &data, ZV_context *clone) {
  MachineGlobalData &machine = data.task_->get_machine();
  const std::int64_t position = machine.get_running_task_position(data.task_);
  if (position < 1 || data.log_stream_ != nullptr) return;
  const std::string name = "zorvan_ms_" + std::to_string(position - 1) + ".log";
  data.log_stream_ = openOutdirFile(clone, name.c_str(), 0, 0);
}

}  // namespace

SubContext::~SubContext() {
  if (zc_ != nullptr) ZV_free(&zc_);
}

void SubContext::release() {
  ZV_context *zc = zc_;
  zc_ = nullptr;
  if (ZV_free(&zc) != 0) throw std::runtime_error("Failed in ZV_free");
}

SubContext build_context(ZorvanTask::DynamicData &data) {
  MachineGlobalData &machine = data.task_->get_machine();
  ZV_context *user = machine.context_;
  SubContext sub(cloneSolverInstance(user, forward_solve_output, &data, nullptr, CLONE_MULTISTART));
  ZV_context *clone = sub.get();
  if (clone == nullptr) throw std::runtime_error("build_context: the sub-context could not be created.");
  machine.copy_user_model(clone);

  SolverOptions &o = clone->options;
  o.ms_enable = 0;
  o.out_jsoninfo = 0;
  o.out_csvinfo = 0;
  o.newpoint = 0;
  freeChars(&o.initptfile);
  o.numthreads = 1;

  if (user->feasScaleSet == 0)
    throw std::logic_error("build_context: zorvan_context_orig->bHaveSetFeasScale is FALSE.");
  clone->feasErrorScale = user->feasErrorScale;
  clone->feasScaleSet = 1;

  set_time_limit(user, clone);
  if (user->options.ms_outsub == 1) {
    o.outlev = kLoggedSubSolveOutlev;
    open_solve_log(data, clone);
  }
  clone->iterationHook = advance_by_work;
  clone->iterationHookUserParams = &data;
  clone->runControl = &machine.run_record_;
  return sub;
}

int forward_solve_output(const char *text, void *user_params) {
  ZorvanTask::DynamicData &data = record_of(user_params);
  if (data.task_->get_machine().context_->options.ms_outsub == 1 && data.log_stream_ != nullptr && text != nullptr)
    std::fputs(text, data.log_stream_);
  return 0;
}

void advance_by_work(ZV_context *sub_context, const double *, const double *, void *user_params) {
  ZorvanTask::DynamicData &data = record_of(user_params);
  if (data.hook_failure_) return;
  MachineGlobalData &machine = data.task_->get_machine();
  if (machine.must_stop() || bnblib::is_interrupted()) return;
  try {
    data.work_ += solve_work_size(sub_context);
    const double limit = kWorkPerTimeStamp * solve_work_size(machine.context_);
    if (limit <= 0.0) return;
    while (data.work_ > limit) {
      data.work_ -= limit;
      machine.change_targeted_time_stamp(data.task_, 1);
    }
  } catch (...) {
    data.hook_failure_ = std::current_exception();
  }
}

double solve_work_size(const ZV_context *zc) {
  return static_cast<double>(zc->pre_n) + static_cast<double>(zc->pre_nnzJ) + 2.0 * static_cast<double>(zc->pre_ncc);
}

}  // namespace multistart
}  // namespace zorvan
