// Every task solves its relaxations, fixings and heuristic problems on a
// private clone of the main context built by build_context: the task's node
// (bounds, branching decisions, one cut round, reduced-cost bounds), the
// lazy-constraint cuts known so far and a fixed set of sub-solve options, with
// callbacks that stop the sub-solve when the machine must stop and count its
// work in deterministic units, moving the task's target one time stamp later
// per budget of work. A budget of 0 or less is none.
#pragma once

#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/cut.h"
#include "zorvan.h"

namespace zorvan {

struct SubproblemOptions {
  // Handed to the clone at creation; every caller passes none.
  void *user_pointer = nullptr;
  // When given, receives (appended) the cuts of the node round applied.
  CutList *applied_cuts = nullptr;
  // -1: copy the presolved problem and LP engine state exactly when the
  // main context is linear; 0 or 1: used directly.
  int copy_presolved = -1;
};

// The new clone (kind CLONE_NODE_SUBPROBLEM) in out; the caller frees it with
// free_context. When an exception leaves after the clone exists, the clone is
// freed and out is null.
void build_context(ZV_context *&out, ZorvanTask::DynamicData &data, SubproblemOptions options);

// Output routine of every clone (user pointer: the run record): the text
// into the task's debug log when mip_outsub is 1, else dropped; returns 0.
int task_output_callback(const char *text, void *user_params);

// New-point routine of a clone: -504 when the machine must stop, else counts
// the work and returns 0.
int task_newpoint_callback(ZV_context *zc, const double *x, const double *lambda, void *user_params);

// LP engine hook of a linear clone solved by simplex: installs a
// zorvan::EventHandler for the run record on the clone's Clp model; returns 0.
int task_lp_engine_hook(ZV_context *zc, const double *x, const double *lambda, void *user_params);

}  // namespace zorvan
