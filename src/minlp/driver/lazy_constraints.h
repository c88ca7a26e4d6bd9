// The check of the host's lazy constraints after a sub-solve.
#pragma once

#include <string>

#include "minlp/driver/zorvan_task.h"
#include "zorvan.h"

namespace zorvan {

// Calls a host routine that may append rows to the solved sub-context (the
// lazy-constraint or the user-cut routine) with user_params at the point and
// multipliers of the solved sub-context, as a host routine of the main
// context, then, when it added rows or a builder call failed, ZV_update on
// the sub-context (otherwise the solved sub-context stays as its solve left
// it); a nonzero update result throws a runtime error "<caller>:
// 'ZV_update'; return code: <code>.". The seconds the routine took.
double call_row_routine(ZV_context *main_context, ZV_context *solved, ZV_point_routine routine, void *user_params,
                        const std::string &caller);

// call_row_routine with the host's lazy-constraint routine (registered).
double call_lazy_constraint_routine(ZV_context *main_context, ZV_context *solved, const std::string &caller);

// True when the point of the solved sub-context stands; false when the
// host's lazy-constraint routine appended rows, which then became type-8 cuts
// in data.lazy_constraints (the caller builds and solves again).
bool check_lazy_constraints(ZV_context *main_context, ZV_context *solved, int return_code,
                            ZorvanTask::DynamicData &data);

// The rounds of the host's lazy constraints around the solves of one
// sub-problem. A round whose rows all hold at its point (a routine that
// keeps handing back rows that cut nothing off), or the last of
// kMostRounds rounds, settles them: the caller solves once more with those
// rows, and that solve's point stands without asking the routine again.
class LazyRounds {
 public:
  static constexpr int kMostRounds = 100;
  // check_lazy_constraints unless settled; true when the point stands.
  bool point_stands(ZV_context *main_context, ZV_context *solved, int return_code, ZorvanTask::DynamicData &data);
  bool settled() const { return settled_; }

 private:
  int rounds_ = 0;
  bool settled_ = false;
};

}  // namespace zorvan
