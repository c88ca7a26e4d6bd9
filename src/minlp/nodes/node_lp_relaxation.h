// The LP relaxation of a solved node held in an OsiClpSolverInterface for the
// Cgl generators; never solved by the node task. A linear node wraps the Clp
// model its sub-solve left (owned by the sub-context, so the relaxation is
// released first); otherwise an LP is built from the presolved problem
// linearised at the node's point.
#pragma once

#include <memory>

#include <coin/ClpSimplex.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "zorvan.h"

namespace zorvan {

class NodeTask;

struct NodeLpRelaxation {
  std::unique_ptr<ClpSimplex> clp_model_;           // empty when the sub-solve's model is wrapped
  std::unique_ptr<OsiClpSolverInterface> solver_;  // never owns the model; released first
  bool is_sub_solve_lp_ = false;                    // wraps the sub-context's own model
};

// Fills a fresh model with the linearised rows (and, when the objective is
// linear or the problem convex, an epigraph column and row) of solved.
void build_linearized_lp(ClpSimplex &model, NodeTask &task, ZV_context *solved);

}  // namespace zorvan
