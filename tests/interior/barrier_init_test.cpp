// Start of barrier runs inside real solves: layout, scalars, the checks of
// the initial point, feasible mode and the initial-point phase.
#include "interior/barrier_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_data.h"
#include "linsys/assembly_helpers.h"
#include "linsys/kkt_assembly.h"
#include "linsys/cg_precond.h"
#include "linsys/linsys_data.h"
#include "presolve/problem/classify.h"
#include "solve/solve_release.h"
#include "support/barrier_slot.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::IntSettings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMa57PivotingControl = 6;
constexpr int64_t kMa57NoPivoting = 3;

// Runs barrierInit in the slot of a solve (after `spoil` changed the
// presolved values); its result goes to *initRc, the solve's code is returned.
int solveWithInit(ZV_context *zc, const IntSettings &settings, int *initRc,
                  const std::function<void(ZV_context *)> &spoil = nullptr) {
  return zvtest::solveInBarrierSlot(zc, settings, [&](ZV_context *z) {
    if (spoil) spoil(z);
    *initRc = barrierInit(z);
  });
}

double smallestSlack(const BarrierState *bs) {
  double s = INFINITY;
  for (int32_t k = bs->numVars; k < bs->numPrimal; ++k) s = std::min(s, bs->x[k]);
  return s;
}

TEST(BarrierInit, Hs071WithDefaults) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int initRc = 1;
  std::vector<double> start;
  ASSERT_EQ(solveWithInit(zc.get(), {}, &initRc, [&](ZV_context *z) { start.assign(z->pre_x, z->pre_x + 4); }), 0);
  ASSERT_EQ(initRc, 0);
  const BarrierState *bs = zc->barrierState;
  const LinsysData *sys = zc->linsysData;
  EXPECT_EQ(bs->numPrimal, 13);
  EXPECT_EQ(bs->numDual, 10);
  EXPECT_EQ(bs->jacNnz, 25);
  EXPECT_EQ(sys[LINSYS_AUG].form, 1);
  EXPECT_EQ(sys[LINSYS_KKT].form, 1);
  EXPECT_EQ(sys[LINSYS_KKT].backEnd, ZV_LINSOLVER_MA57);
  EXPECT_EQ(sys[LINSYS_AUG].backEnd, ZV_LINSOLVER_MA27);
  EXPECT_EQ(bs->linsysShared, 0);
  EXPECT_DOUBLE_EQ(bs->mu, 0.1);
  EXPECT_DOUBLE_EQ(bs->muStep, 0.1);
  EXPECT_GE(smallestSlack(bs), 0.1);
  EXPECT_DOUBLE_EQ(bs->trustRadius, 2.0);
  EXPECT_EQ(bs->restartKind, RESTART_MAIN_PROBLEM);
  EXPECT_EQ(bs->restartPending, 0);
  // The iterate starts at the presolved start; the equality row (row 0)
  // carries its violation, the gradient is the objective's there.
  ASSERT_EQ(start.size(), 4u);
  const double *x = start.data();
  for (int j = 0; j < 4; ++j) EXPECT_EQ(bs->x[j], x[j]);
  EXPECT_NEAR(bs->conResid[0], x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0, 1e-12);
  EXPECT_NEAR(bs->objGrad[3], x[0] * (x[0] + x[1] + x[2]), 1e-12);
  EXPECT_GT(bs->gradNormInit, 0.0);
  double sq = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) sq += bs->conResid[i] * bs->conResid[i];
  EXPECT_DOUBLE_EQ(bs->conResidNorm, std::sqrt(sq));

  ASSERT_EQ(solveWithInit(zc.get(), {{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_ELIMINATE_INEQS}}, &initRc), 0);
  ASSERT_EQ(initRc, 0);
  EXPECT_EQ(sys[LINSYS_KKT].form, 3);
  EXPECT_EQ(bs->numElimRows, 9);
  EXPECT_EQ(sys[LINSYS_KKT].dim, 5);
}

// min x0 + x1 s.t. x0 + x1 = 1, x0 - x1 = 0: no inequalities, no bounds.
void buildEqualitiesOnly(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 0.0), 0);
  const std::vector<int> cons{0, 0, 1, 1}, vars{0, 1, 0, 1};
  const std::vector<double> coefs{1, 1, 1, -1};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 4, cons.data(), vars.data(), coefs.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, vars.data(), coefs.data()), 0);
}

// min sum x_j^2 over n variables x_j >= 1 (bounds only), start 2.
std::function<void(ZV_context *)> boundedQp(int n) {
  return [n](ZV_context *zc) {
    ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
    ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>(n, 1.0).data()), 0);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>(n, 2.0).data()), 0);
    std::vector<int> idx(n);
    for (int j = 0; j < n; ++j) idx[j] = j;
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, n, idx.data(), idx.data(), std::vector<double>(n, 1.0).data()), 0);
  };
}

TEST(BarrierInit, SmallModels) {
  struct Case {
    const char *name;
    std::function<void(ZV_context *)> build;
    IntSettings settings;
    double delta;
    std::function<void(ZV_context *, const std::string &)> check;
  };
  const std::vector<Case> cases{
      {"LP", zvtest::buildBarrierExample, {}, 7.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_DOUBLE_EQ(zc->barrierState->trustRadius, 1e10);
         const LinsysData &kkt = zc->linsysData[LINSYS_KKT];
         ASSERT_EQ(kkt.backEnd, ZV_LINSOLVER_MA57);
         EXPECT_EQ(kkt.icntl[kMa57PivotingControl], kMa57NoPivoting);
       }},
      {"equalities only", buildEqualitiesOnly, {}, 1.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_EQ(zc->barrierState->numSlacks, 0);
         EXPECT_EQ(zc->barrierState->mu, 0.0);
         EXPECT_DOUBLE_EQ(zc->barrierState->muStep, 1e-6);
       }},
      {"convex QP", boundedQp(3), {{ZV_PARAM_CONVEX, ZV_CONVEX_YES}}, 1.0,
       [](ZV_context *zc, const std::string &) { EXPECT_EQ(zc->barrierState->linsysShared, 1); }},
      {"hybrid 9999", boundedQp(9999), {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_HYBRID}}, 1.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_EQ(zc->linsysData[LINSYS_AUG].backEnd, ZV_LINSOLVER_MA27);
         EXPECT_EQ(zc->linsysData[LINSYS_KKT].backEnd, ZV_LINSOLVER_MA57);
       }},
      {"hybrid 10000", boundedQp(10000), {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_HYBRID}}, 1.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_EQ(zc->linsysData[LINSYS_AUG].backEnd, ZV_LINSOLVER_MA57);
       }},
      {"feasible stay", boundedQp(3), {{ZV_PARAM_BAR_FEASIBLE, ZV_BAR_FEASIBLE_STAY}, {ZV_PARAM_OUTLEV, 2}}, 1.0,
       [](ZV_context *zc, const std::string &log) {
         EXPECT_EQ(zc->barrierState->feasMode, 1);
         const std::string line = "Starting feasible mode...";
         const size_t at = log.find(line);
         ASSERT_NE(at, std::string::npos);
         EXPECT_EQ(log.find(line, at + 1), std::string::npos);
       }},
      {"CG preconditioner", [](ZV_context *zc) { zvtest::buildHs071Model(zc); },
       {{ZV_PARAM_CG_PRECOND, ZV_CG_PRECOND_CHOL}, {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}}, 1.0,
       [](ZV_context *zc, const std::string &) {
         const BarrierState *bs = zc->barrierState;
         ASSERT_NE(bs->cgPrecond, nullptr);
         EXPECT_EQ(bs->cgPrecond->n, bs->numVars);
         EXPECT_EQ(bs->cgPrecond->numSlackRows, bs->numIneqRows + bs->numBoundRows);
         // The equality row has one entry per variable.
         ASSERT_NE(bs->eqJacColStart, nullptr);
         EXPECT_EQ(std::vector<int64_t>(bs->eqJacColStart, bs->eqJacColStart + 5),
                   (std::vector<int64_t>{0, 1, 2, 3, 4}));
       }},
      {"convex start, direct", boundedQp(3), {{ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_CONVEX}}, 1.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_EQ(zc->barrierState->initialPointPhase, 1);
         EXPECT_DOUBLE_EQ(zc->barrierState->trustRadius, std::sqrt(3.0));
       }},
      {"convex start, CG", boundedQp(3),
       {{ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_CONVEX}, {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}}, 1.0,
       [](ZV_context *zc, const std::string &) {
         EXPECT_EQ(zc->barrierState->initialPointPhase, 1);
         EXPECT_DOUBLE_EQ(zc->barrierState->trustRadius, 1e20);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    c.build(zc.get());
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_DELTA, c.delta), 0);
    zvtest::OutputCapture out(zc.get());
    int initRc = 1;
    // A second run as a restart of the main problem: what is announced once
    // stays announced.
    ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), c.settings,
                                         [&](ZV_context *z) {
                                           initRc = barrierInit(z);
                                           if (initRc != 0) return;
                                           z->barrierState->restartPending = 1;
                                           z->barrierState->restartKind = RESTART_MAIN_PROBLEM;
                                           initRc = barrierInit(z);
                                         }),
              0);
    ASSERT_EQ(initRc, 0);
    c.check(zc.get(), out.text());
  }
}

TEST(BarrierInit, UndefinedStartValues) {
  struct Case {
    const char *name;
    bool names;
    bool leadingRow;
    int presolved;  // constraint to spoil, -1 the objective
    const char *message;
    const char *hint;
  };
  const Case cases[] = {
      {"objective", false, false, -1, "ERROR: Objective function undefined at the initial point.\n",
       "       Please choose an initial point where the objective is defined.\n"},
      {"named constraint", true, false, 1, "\nERROR: Constraint sphere is undefined at the initial point.\n",
       "       Please choose an initial point where all functions are defined.\n"},
      {"unnamed constraint", false, false, 1, "\nERROR: Constraint c[1] is undefined at the initial point.\n",
       "       Please choose an initial point where all functions are defined.\n"},
      // The host's index, not the presolved one.
      {"constraint after presolve", false, true, 1, "\nERROR: Constraint c[2] is undefined at the initial point.\n",
       "       Please choose an initial point where all functions are defined.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get(), c.names, c.leadingRow);
    zvtest::OutputCapture out(zc.get());
    IntSettings settings{{ZV_PARAM_OUTLEV, 1}};
    if (c.leadingRow) settings.push_back({ZV_PARAM_PRESOLVE, 1});
    int initRc = 0;
    const int rc = solveWithInit(zc.get(), settings, &initRc, [&](ZV_context *z) {
      if (c.leadingRow) {
        ASSERT_EQ(z->pre_m, 2);
      }
      if (c.presolved < 0) {
        z->pre_f = kNaN;
      } else {
        z->pre_c[c.presolved] = kInf;
      }
    });
    EXPECT_EQ(initRc, -1);
    EXPECT_EQ(rc, -502);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_NE(out.text().find(std::string(c.message) + c.hint), std::string::npos) << out.text();
  }
}

// Undefined first derivatives end the run and the solve.
TEST(BarrierInit, UndefinedFirstDerivativesEndTheSolve) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int initRc = 0;
  int32_t stateAfter = 0;
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {}, [&](ZV_context *z) {
    z->pre_objGrad[2] = kNaN;
    initRc = barrierInit(z);
    stateAfter = z->solveState;
  });
  EXPECT_EQ(initRc, -1);
  EXPECT_EQ(stateAfter, SOLVE_STATE_DONE);
  EXPECT_EQ(rc, -502);
  EXPECT_EQ(zc->barrierState->restartPending, 0);
}

// min t over (x0, x1, t = x2 >= 0) with the cone constraint c0 <= 0 and the
// linear row c1 = x0 + x1 (its bound left to the caller).
void buildSocpFrame(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 2, 0.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 0.0), 0);
  const int lin[] = {0, 1};
  const double ones[] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 1, lin, ones), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 2, 1.0), 0);
}

// ||(x0 - 3, x1 - 4)|| <= t,  x0 + x1 <= 1.
void buildNormSocp(ZV_context *zc) {
  buildSocpFrame(zc);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 1.0), 0);
  const int coords[] = {0, 1}, vars[] = {0, 1};
  const double coefs[] = {1.0, 1.0}, constants[] = {-3.0, -4.0};
  ASSERT_EQ(ZV_add_con_L2norm(zc, 0, 2, 2, coords, vars, coefs, constants), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 2, -1.0), 0);
}

// x0^2 + x1^2 - t^2 <= 0 (a quadratic constraint of cone shape),  x0 + x1 >= 1.
void buildQuadraticSocp(ZV_context *zc) {
  buildSocpFrame(zc);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 1.0), 0);
  const int cons[] = {0, 0, 0}, vars[] = {0, 1, 2};
  const double coefs[] = {1.0, 1.0, -1.0};
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc, 3, cons, vars, vars, coefs), 0);
}

// The cone constraint becomes a cone (conic support on) or, for a norm,
// quadratic rows over auxiliary variables (off); either way the KKT pattern
// fills exactly the entries sized for it, and the teardown after the run
// gives the problem back (bound kind, function type, the freed bound of t).
TEST(BarrierInit, ConeConstraintsBecomeConesOrQuadratics) {
  struct Case {
    void (*build)(ZV_context *);
    int conic;
    int32_t cones, reformulated, runKind, fnType;
    double tLowerInRun;
  };
  const Case cases[] = {
      {buildNormSocp, ZV_BAR_CONIC_ENABLE_AUTO, 1, 0, kConTypeCone, kFnTypeConic, 0.0},
      {buildNormSocp, ZV_BAR_CONIC_ENABLE_NONE, 0, 1, kConTypeConeToQuad, kFnTypeConic, 0.0},
      {buildQuadraticSocp, ZV_BAR_CONIC_ENABLE_SOC, 1, 0, kConTypeCone, kFnTypeQuadratic, -DBL_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.conic << " " << c.fnType);
    ContextFixture zc;
    c.build(zc.get());
    int initRc = 1;
    int32_t cones = -1, coneDim = -1, reformulated = -1, reformRows = -1, runKind = -1;
    int64_t kktNnz = -1, kktFilled = -2;
    double tLower = 1.0;
    bool startSet = false;  // cone views into the iterate, or auxiliaries drawn
    const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, c.conic}}, [&](ZV_context *z) {
      initRc = barrierInit(z);
      const BarrierState *bs = z->barrierState;
      const LinsysData &kkt = z->linsysData[LINSYS_KKT];
      cones = bs->cones.numCones;
      coneDim = bs->cones.coneDim;
      reformulated = bs->cones.numReformulated;
      reformRows = bs->cones.reformRows;
      kktNnz = kkt.nnz;
      kktFilled = kkt.rowStart[kkt.dim] - 1;
      tLower = z->pre_xLoBnds[2];
      runKind = z->conType[0];
      const double *aux = bs->x + bs->numVars - reformRows;
      startSet = cones > 0 ? bs->cones.coneS == bs->x + bs->numVars + bs->numIneqRows
                           : std::any_of(aux, aux + reformRows, [](double v) { return v != 0.0; });
    });
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(initRc, 0);
    EXPECT_EQ(zc->numConesIdentified, 1);
    EXPECT_EQ(cones, c.cones);
    EXPECT_EQ(coneDim, 3 * c.cones);
    EXPECT_EQ(reformulated, c.reformulated);
    EXPECT_EQ(reformRows, 3 * c.reformulated);
    EXPECT_EQ(kktFilled, kktNnz);
    EXPECT_TRUE(startSet);
    EXPECT_EQ(tLower, c.tLowerInRun);
    EXPECT_EQ(runKind, c.runKind);
    freeLinearSolvers(zc.get());
    const BarrierState *bs = zc->barrierState;
    EXPECT_EQ(zc->conType[0], BOUND_UPPER);
    EXPECT_EQ(zc->pre_cType[0], c.fnType);
    EXPECT_EQ(zc->pre_xLoBnds[2], 0.0);
    EXPECT_EQ(bs->cones.numCones + bs->cones.numReformulated, 0);
    EXPECT_EQ(bs->cones.coneStart, nullptr);
    EXPECT_EQ(bs->cones.reformStart, nullptr);
  }
}

// A norm constraint with a negative bound and no linear terms ends the start
// with -204, whether the norm would become a cone or quadratic rows.
TEST(BarrierInit, NegativeNormBoundEndsTheStart) {
  for (const int conic : {ZV_BAR_CONIC_ENABLE_AUTO, ZV_BAR_CONIC_ENABLE_NONE}) {
    SCOPED_TRACE(conic);
    ContextFixture zc;
    zvtest::buildUnitNormConstraint(zc.get());
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, -1.0), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 1.0), 0);
    zvtest::OutputCapture out(zc.get());
    int initRc = 0;
    EXPECT_EQ(solveWithInit(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, conic}, {ZV_PARAM_OUTLEV, 1}}, &initRc), -204);
    EXPECT_EQ(initRc, -204);
    EXPECT_NE(out.text().find("contains an L2 norm term with\n"), std::string::npos);
  }
}

// The barrier's honour-bounds marks start every solve from the host's marks
// (the option or the per-variable values), never from an earlier solve's
// marks; the assembly honours the same bounds, and while the constraint
// penalty is active also the penalty variables' bounds.
TEST(BarrierInit, HonourMarksStartFromTheHostsMarks) {
  struct Case {
    const char *name;
    int option;
    std::vector<int> perVar;  // empty: none set
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"honorbnds always", ZV_HONORBNDS_ALWAYS, {}, {1, 1, 1, 1}},
      {"honorbnds no", ZV_HONORBNDS_NO, {}, {0, 0, 0, 0}},
      {"per-variable marks", ZV_HONORBNDS_NO, {1, 0, 2, 1}, {1, 0, 0, 1}},
  };
  ContextFixture zc;  // one context: marks of one solve must not reach the next
  zvtest::buildHs071Model(zc.get());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.perVar.empty()) {
      ASSERT_EQ(ZV_set_var_honorbnds_all(zc.get(), c.perVar.data()), 0);
    }
    int initRc = 1;
    std::vector<int> marks;
    std::vector<bool> honoured;
    ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_HONORBNDS, c.option}},
                                         [&](ZV_context *z) {
                                           initRc = barrierInit(z);
                                           if (initRc != 0) return;
                                           BarrierState *bs = z->barrierState;
                                           marks.assign(bs->varHonorBounds, bs->varHonorBounds + z->pre_n);
                                           for (int32_t k = 0; k < z->pre_nFiniteBnds; ++k) {
                                             honoured.push_back(boundHonoured(z, k));
                                           }
                                           // A later run's own marks (as after an undefined value).
                                           std::fill(bs->varHonorBounds, bs->varHonorBounds + z->pre_n, 1);
                                         }),
              0);
    ASSERT_EQ(initRc, 0);
    EXPECT_EQ(marks, c.marks);
    // Two finite bounds per variable, lower before upper.
    ASSERT_EQ(honoured.size(), 2 * c.marks.size());
    for (size_t k = 0; k < honoured.size(); ++k) EXPECT_EQ(honoured[k], c.marks[k / 2] == 1) << "bound row " << k;
  }
}

TEST(BarrierInit, PenaltyVariableBoundsAreHonouredWhileThePenaltyIsActive) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int initRc = 1;
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_PENCONS, ZV_BAR_PENCONS_ALL}},
                                       [&](ZV_context *z) {
                                         initRc = barrierInit(z);
                                         if (initRc != 0) return;
                                         BarrierState *bs = z->barrierState;
                                         ASSERT_GT(bs->numPenaltyVars, 0);
                                         const int32_t first = z->pre_nFiniteBnds;
                                         for (int active : {0, 1}) {
                                           bs->penaltyActive = active;
                                           for (int32_t k = first; k < first + bs->numPenaltyVars; ++k) {
                                             EXPECT_EQ(boundHonoured(z, k), active == 1) << k;
                                           }
                                         }
                                         bs->penaltyActive = 1;
                                       }),
            0);
  ASSERT_EQ(initRc, 0);
}

// Runs body on the started barrier run of the norm SOCP whose norm is
// carried as quadratic rows (conic support off), under extra settings.
void onNormRowsStart(const IntSettings &extra, const std::function<void(ZV_context *, BarrierState *)> &body) {
  ContextFixture zc;
  buildNormSocp(zc.get());
  int initRc = 1;
  IntSettings settings{{ZV_PARAM_BAR_CONIC_ENABLE, ZV_BAR_CONIC_ENABLE_NONE}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), settings,
                                       [&](ZV_context *z) {
                                         initRc = barrierInit(z);
                                         if (initRc != 0) return;
                                         ASSERT_EQ(z->barrierState->cones.numReformulated, 1);
                                         body(z, z->barrierState);
                                       }),
            0);
  ASSERT_EQ(initRc, 0);
}

// A penalised norm constraint carried as quadratic rows: its relaxation
// variable enters the row's residual as the Jacobian entry says.
TEST(BarrierInit, RelaxationOfAPenalisedNormRowEntersItsResidual) {
  onNormRowsStart({{ZV_PARAM_BAR_PENCONS, ZV_BAR_PENCONS_ALL}}, [](ZV_context *z, BarrierState *bs) {
    ASSERT_GE(bs->numPenaltyCons, 1);
    ASSERT_EQ(bs->penaltyCons[0], bs->cones.reformCon[0]);
    const int32_t row = bs->conRow[bs->penaltyCons[0]];
    const int32_t col = z->pre_n;  // its relaxation variable
    double entry = 0.0;
    for (int64_t k = 0; k < bs->jacNnz; ++k) {
      if (bs->jacRow[k] == row && bs->jacCol[k] == col) entry += bs->jacValues[k];
    }
    ASSERT_NE(entry, 0.0);
    std::vector<double> point(bs->x, bs->x + bs->numPrimal);
    std::vector<double> r0(bs->numDual), r1(bs->numDual);
    double fBar = 0.0;
    formfcFromValues(z, bs->mu, z->pre_f, z->pre_c, point.data(), &fBar, r0.data());
    point[col] += 0.5;
    formfcFromValues(z, bs->mu, z->pre_f, z->pre_c, point.data(), &fBar, r1.data());
    EXPECT_NEAR(r1[row] - r0[row], 0.5 * entry, 1e-12);
  });
}

// With the PARDISO back end the KKT diagonal of a variable row is raised to
// the assembly's floor, except in the rows of the reformulated norm's
// variables, whose diagonals (0 in this model) are kept as assembled.
TEST(BarrierInit, PardisoDiagonalFloorStopsAtTheReformulatedNormVariables) {
  std::vector<double> diagonals;
  double floor = 0.0;
  int32_t firstReform = -1;
  onNormRowsStart({{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MKLPARDISO},
                   {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                  [&](ZV_context *z, BarrierState *bs) {
                    firstReform = bs->numVars - bs->cones.reformRows;
                    barrierKKTform(z, 1);
                    floor = bs->pardisoDiagFloor;
                    const LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    for (int32_t i = 0; i < bs->numVars; ++i) diagonals.push_back(kkt.values[kkt.rowStart[i] - 1]);
                  });
  ASSERT_GT(firstReform, 0);
  ASSERT_GT(floor, 0.0);
  for (int32_t i = 0; i < static_cast<int32_t>(diagonals.size()); ++i) {
    if (i < firstReform) {
      EXPECT_GE(std::fabs(diagonals[i]), floor) << "row " << i;
    } else {
      EXPECT_EQ(diagonals[i], 0.0) << "row " << i;
    }
  }
}

// Options a solve changes for itself (soc off for cones, strat_warm_start on
// for the complementarity heuristic) are the host's again after the solve.
TEST(BarrierInit, OptionsChangedForASolveComeBackAfterIt) {
  ContextFixture zc;
  buildNormSocp(zc.get());
  int socInRun = -1;
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, ZV_BAR_CONIC_ENABLE_AUTO}},
                                       [&](ZV_context *z) {
                                         ASSERT_EQ(barrierInit(z), 0);
                                         ASSERT_EQ(z->barrierState->cones.numCones, 1);
                                         socInRun = z->options.soc;
                                         z->options.strat_warm_start = ZV_STRAT_WARM_START_YES;
                                       }),
            0);
  EXPECT_EQ(socInRun, ZV_SOC_NO);
  int soc = -1, warm = -1;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_SOC, &soc), 0);
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_STRAT_WARM_START, &warm), 0);
  EXPECT_EQ(soc, ZV_SOC_MAYBE);
  EXPECT_EQ(warm, ZV_STRAT_WARM_START_NO);
}

}  // namespace
