// The sub-contexts of the multistart's tasks: a clone of the user's model
// with the sub-solve options, the remaining time, the per-solve log and the
// hooks that tie its solve to the machine's clock.
#pragma once

#include <cstdint>

#include "multistart/multistart_task.h"
#include "zorvan.h"

namespace zorvan {
namespace multistart {

// Owns one sub-context; the destructor frees it quietly (an exception is
// leaving), release frees it and reports a failure.
class SubContext {
 public:
  explicit SubContext(ZV_context *zc) : zc_(zc) {}
  ~SubContext();
  SubContext(SubContext &&other) noexcept : zc_(other.zc_) { other.zc_ = nullptr; }
  SubContext(const SubContext &) = delete;
  SubContext &operator=(const SubContext &) = delete;

  ZV_context *get() const { return zc_; }
  // ZV_free; a non-zero result throws "Failed in ZV_free".
  void release();

 private:
  ZV_context *zc_;
};

// The clone (kind 2) of the user's context of data's task, printing through
// forward_solve_output, with the user's model and options and the sub-solve
// options, the user's feasibility scale, the remaining time as its maxtime,
// its per-solve log when ms_outsub is 1, advance_by_work as its iteration
// hook and the machine's run record. A clone that cannot be made, or a user's
// context without a feasibility scale, throws.
SubContext build_context(ZorvanTask::DynamicData &data);

// Output routine of the sub-contexts (user pointer: the run record): the
// text into the per-solve log when ms_outsub is 1, else dropped; returns 0.
int forward_solve_output(const char *text, void *user_params);

// Iteration hook of the sub-contexts (user pointer: the run record): counts
// the sub-solve's work and moves the task's targeted time stamp one later per
// 20 times the user's work size; nothing once the machine must stop.
void advance_by_work(ZV_context *sub_context, const double *x, const double *lambda, void *user_params);

// The evaluation work of one iteration of zc: its presolved variables,
// Jacobian nonzeros and twice its complementarity pairs.
double solve_work_size(const ZV_context *zc);

}  // namespace multistart
}  // namespace zorvan
