// The LP relaxation of a solved node held in an OsiClpSolverInterface for the
// Cgl generators; never solved by the node task. A linear node whose
// sub-solve ran the simplex on Clp wraps the model that solve left (owned by
// the sub-context, so the relaxation is released first); otherwise an LP is
// built from the presolved problem linearised at the node's point.
#pragma once

#include <memory>

#include <coin/ClpSimplex.hpp>
#include <coin/OsiClpSolverInterface.hpp>

#include "zorvan.h"

namespace zorvan {

struct NodeLpRelaxation {
  std::unique_ptr<ClpSimplex> clp_model_;           // empty when the sub-solve's model is wrapped
  std::unique_ptr<OsiClpSolverInterface> solver_;  // never owns the model; released first
  bool is_sub_solve_lp_ = false;                    // wraps the sub-context's own model
};

// The relaxation of the solved sub-context: its own Clp model with the final
// basis, or a built LP whose column solution is the node's point (and its
// objective value on the epigraph column). Columns of the variables that are
// integer in main_context (the host's model) are marked integer.
NodeLpRelaxation make_lp_relaxation(ZV_context *main_context, ZV_context *solved);

// Fills a fresh model with the linearised rows (and, when the objective is
// linear or the problem convex, an epigraph column and row) of solved, in
// the unscaled, minimised presolved space.
void build_linearized_lp(ClpSimplex &model, ZV_context *solved);

}  // namespace zorvan
