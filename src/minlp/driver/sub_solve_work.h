// What the callbacks of a task's sub-solves share: the stop test, the call of
// the main context's new-point routine, and the deterministic work of the
// sub-solves turned into postponements of the task's targeted time stamp.
// Postponement depends only on counts (problem sizes, Clp events) and on
// the data of the time stamp the run started at, never on wall time.
#pragma once

#include "minlp/driver/zorvan_task.h"

namespace zorvan {

// The seconds of the main context's mixed-integer solve timer; 0 without a
// timing block.
double mip_solve_seconds(const ZV_context *main_context);

// The process was interrupted, the machine's time limit has passed, or the
// machine stopped for a reason that cuts running sub-solves short. A stop
// by the gap, node or first-solution rules lets them finish.
bool sub_solve_must_stop(const ZorvanTask::DynamicData &data);

// After a sub-solve that ended with code: a -504 that the machine did not
// ask for came from a host routine, and stops the run as the host's request.
void stop_if_host_stopped(const ZorvanTask::DynamicData &data, int code);

// The main context's new-point routine, when it has one, with (main context,
// no point, no multipliers, its user pointer); the result is ignored. It runs
// inside ContextServingScope of the main context, one call at a time unless
// concurrent_evals is 1.
void call_main_newpoint_routine(const ZorvanTask::DynamicData &data);

// Adds the work of one new point. While the work exceeds the budget of one
// time stamp (the starting time stamp's largest_reported_value), one budget
// is taken off and the target moved one time stamp later; the remainder
// stays for the next sub-solve. A budget of 0 or less is none, and with
// fixed_target nothing moves.
void add_new_point_work(ZorvanTask::DynamicData &data, double units);

// After one Clp event has been counted into data.work: true when the target
// moves one time stamp later, that is when the work is a multiple of twice
// the average simplex iterations per LP solve of the starting time stamp
// (every event when that average is below 1). Never without LP solves in the
// starting time stamp, nor with fixed_target.
bool simplex_event_moves_target(const ZorvanTask::DynamicData &data);

// Moves the running task's target one time stamp later (nothing with one
// worker).
void postpone_task(const ZorvanTask::DynamicData &data);

}  // namespace zorvan
