// The CPLEX and Xpress paths of the LP subproblem on a stub engine library
// that records every call and answers from a script: the settings and data
// the engines get by load mode, the status and basis maps, failed calls,
// the loader's errors, teardown and a clone's copy.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "context/clone.h"
#include "context/fatal_error.h"
#include "engine_lp.h"
#include "lp/engine_lp_paths.h"
#include "lp/lp_subproblem.h"
#include "lp/stub_lp_access.h"
#include "support/algorithm_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using namespace stublp;

// The enumerators equal the parameter values, so an Engine can be given directly as the value of
// ZV_PARAM_ACT_LPSOLVER.
enum Engine { CPLEX = ZV_ACT_LPSOLVER_CPLEX, XPRESS = ZV_ACT_LPSOLVER_XPRESS };

// An LP of two step columns and one elastic column; row 0 is the equality.
struct SmallLp : EngineLp {
  // By rows the matrix reads x0 + 3 x1 = 4 and 2 x0 + x1 + x2 >= 6. Column j owns the entries from
  // starts[j] up to starts[j + 1], so column 1 has entries 2 and 3, the values 3 and 1 in rows 0
  // and 1.
  SmallLp() {
    ncols = 3;
    nrows = 2;
    mEq = 1;
    starts = {0, 2, 4, 5};
    rowIndex = {0, 1, 0, 1, 1};
    // The column of each entry, parallel to rowIndex, so that a single coefficient can be named by
    // its row and column.
    colIndex = {0, 0, 1, 1, 2};
    values = {1, 2, 3, 1, 1};
    cost = {1, 2, 3};
    colLower = {-1, -1, 0};
    colUpper = {1, 1, 1e20};
    rowLower = {4, 6};
    // Row 1 has no real upper side, and the engines are expected to see it as a 'G' row with
    // right-hand side 6 and no range.
    rowUpper = {4, 1e20};
    // One status for each column, followed by one for each row: 3 + 2.
    basis.assign(5, 0);
    primal.assign(6, 0.0);
    duals.assign(3, 0.0);
    reducedCosts.assign(3, 0.0);
  }
};

// The arguments point into lp, so the status, basis and iteration count of the solve appear in the
// caller's object; hence the reference.
void solveOn(ZV_context *zc, Engine engine, SmallLp &lp, int32_t mode) {
  if (engine == CPLEX) {
    solveLpCplex(zc, lp.args(mode));
  } else {
    solveLpXpress(zc, lp.args(mode));
  }
}

// Parameters a test adds to the fixed ones of runOnStub.
struct Settings {
  std::vector<std::pair<int, int>> ints;
  std::vector<std::pair<int, double>> doubles;
};

// A solve of the small LP model on `engine` over the stub, with `body`
// run in the active-set slot after the set-up; the solve's return code.
int runOnStub(Engine engine, const Settings &s, const std::function<void(ZV_context *)> &body,
              const char *library = ZV_STUB_LP_FULL, std::string *output = nullptr) {
  // Declared first and so destroyed last: the output capture and the algorithm slot go while the
  // context still exists.
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  // These settings send the LP to the active-set algorithm, whose slot is replaced below;
  // otherwise the body would not be reached.
  for (const auto &p : std::vector<std::pair<int, int>>{{ZV_PARAM_PRESOLVE, 0},
                                                        {ZV_PARAM_OUTLEV, 1},
                                                        {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                                        {ZV_PARAM_LP_ALGORITHM, ZV_LP_ALG_NLPALGORITHM},
                                                        {ZV_PARAM_ACT_LPSOLVER, engine}}) {
    EXPECT_EQ(ZV_set_int_param(zc.get(), p.first, p.second), 0);
  }
  // Applied after the fixed settings, so a test's value wins when both name the same parameter.
  for (const auto &p : s.ints) EXPECT_EQ(ZV_set_int_param(zc.get(), p.first, p.second), 0);
  for (const auto &p : s.doubles) EXPECT_EQ(ZV_set_double_param(zc.get(), p.first, p.second), 0);
  EXPECT_EQ(ZV_set_char_param(zc.get(), engine == CPLEX ? ZV_PARAM_CPLEXLIB : ZV_PARAM_XPRESSLIB, library), 0);
  zvtest::OutputCapture out(zc.get());
  // The body runs only when the set-up returns 1. Tests of a failed set-up rely on this and check
  // that their flag stays false.
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&body](ZV_context *c) {
    if (activeSetInit(c) == 1) body(c);
  });
  const int rc = ZV_solve(zc.get());
  // The text has to be read while the capture is still alive.
  if (output != nullptr) *output = out.text();
  return rc;
}

// The library opens but lacks one symbol. The set-up must name that symbol in the output and stop
// before the body runs.
TEST(EngineLpPath, MissingEntryPointEndsTheSolveWithMinus501) {
  for (const auto &c : std::vector<std::pair<Engine, const char *>>{{CPLEX, "CPXLgetx"}, {XPRESS, "XPRSgetqobj"}}) {
    std::string out;
    bool ran = false;
    const int rc = runOnStub(c.first, {}, [&ran](ZV_context *) { ran = true; }, ZV_STUB_LP_MISSING, &out);
    EXPECT_EQ(rc, -501);
    EXPECT_FALSE(ran);
    EXPECT_NE(out.find(std::string("undefined symbol: ") + c.second + "\n"), std::string::npos) << out;
  }
}

// A configured library that cannot be opened falls back to the default name:
// with a library of soname libxprs.so already loaded, the default resolves.
TEST(EngineLpPath, UnopenableConfiguredLibraryFallsBackToTheDefault) {
  // This handle keeps the library loaded during the solve, so it is closed only after runOnStub
  // returns.
  void *preload = dlopen(ZV_STUB_LP_DEFAULT, RTLD_NOW);
  ASSERT_NE(preload, nullptr) << dlerror();
  std::string out;
  bool ran = false;
  runOnStub(XPRESS, {}, [&ran](ZV_context *) { ran = true; }, "/nonexistent/libmine.so", &out);
  dlclose(preload);
  // The body can run only if the set-up found an engine library, which the nonexistent path cannot
  // have supplied.
  EXPECT_TRUE(ran) << out;
  EXPECT_EQ(out.find("Failed to load XPRESS library"), std::string::npos) << out;
}

// CPLEX gets the feasibility tolerance clamped to the range 1e-9 to 1e-4, so 1e-12 becomes 1e-9,
// 1e-2 becomes 1e-4 and 1e-6 passes unchanged. Xpress gets the value as it was set.
TEST(EngineLpPath, FirstLoadSettingsAndData) {
  struct Case {
    Engine engine;
    double feasTol, expectedTol;
  };
  for (const Case &c : std::vector<Case>{{CPLEX, 1e-12, 1e-9}, {CPLEX, 1e-2, 1e-4}, {CPLEX, 1e-6, 1e-6},
                                          {XPRESS, 1e-12, 1e-12}, {XPRESS, 1e-2, 1e-2}}) {
    resetStub();
    SmallLp lp;
    runOnStub(c.engine, {{}, {{ZV_PARAM_ACT_LPFEASTOL, c.feasTol}}},
              [&](ZV_context *zc) { solveOn(zc, c.engine, lp, LP_LOAD_ALL); });
    const StubLpEngine &s = stub();
    EXPECT_EQ(lp.status, LP_STATUS_OPTIMAL);
    EXPECT_EQ(std::string(s.senses, 2), "EG");
    EXPECT_EQ(s.rhs[0], 4.0);
    EXPECT_EQ(s.rhs[1], 6.0);
    EXPECT_EQ(s.ncols, 3);
    EXPECT_EQ(s.hasRange, 0);
    if (c.engine == CPLEX) {
      EXPECT_EQ(lastInt(1056), 0);
      // Ten times 3 columns is only 30, so the floor of 1000 applies; the Xpress limit below comes
      // out the same.
      EXPECT_EQ(lastInt(1020), 1000);  // max(1000, 10 ncols)
      EXPECT_EQ(lastInt(1030), 0);
      EXPECT_EQ(lastInt(1062), 2);
      EXPECT_EQ(lastDouble(1014), 1e-8);
      EXPECT_EQ(lastDouble(1016), c.expectedTol);
      EXPECT_EQ(s.objSense, 1);
      EXPECT_EQ(countCalls("CPXLcopylp"), 1);
    } else {
      EXPECT_EQ(lastInt(-1), 0);  // argument checking off
      EXPECT_EQ(lastInt(8035), 0);
      EXPECT_EQ(lastInt(8023), 2);
      EXPECT_EQ(lastInt(8007), 1000);
      EXPECT_EQ(lastDouble(7006), 1e-8);
      EXPECT_EQ(lastDouble(7003), c.expectedTol);
      EXPECT_EQ(countCalls("XPRSloadlp64"), 1);
      EXPECT_EQ(std::string(s.lastFlags), "d");
    }
  }
}

// The limit reaches the control as a negative whole number of seconds: 3.4 gives -3, 0.2 is raised
// to one second, and 1e30 is capped at the largest 32-bit integer instead of overflowing.
TEST(EngineLpPath, XpressTimeLimitRoundsTheSecondsLeft) {
  for (const auto &c : std::vector<std::pair<double, int64_t>>{{3.4, -3}, {0.2, -1}, {1e30, -2147483647}}) {
    resetStub();
    SmallLp lp;
    // Both time limits get the same value, so neither can be the tighter one by its default.
    runOnStub(XPRESS, {{}, {{ZV_PARAM_MAXTIME, c.first}, {ZV_PARAM_MAXTIMEREAL, c.first}}},
              [&](ZV_context *zc) { solveOn(zc, XPRESS, lp, LP_LOAD_ALL); });
    EXPECT_EQ(lastInt(8020), c.second) << c.first;
  }
}

// Modes 1 and 3 change the bounds of the two step columns only, lower then
// upper; mode 2 only the cost; mode 3 also the matrix and right-hand sides.
TEST(EngineLpPath, ModificationModesChangeOnlyWhatTheyName) {
  struct Case {
    int32_t mode;
    // Expected numbers of bound-change calls and of calls that change matrix coefficients.
    int boundCalls, matrixCalls;
  };
  for (Engine engine : {CPLEX, XPRESS}) {
    for (const Case &c : std::vector<Case>{{LP_LOAD_COST_AND_COLUMNS, 2, 0}, {LP_LOAD_COST, 0, 0},
                                            {LP_LOAD_CHANGE_ALL, 2, 1}}) {
      resetStub();
      SmallLp lp;
      runOnStub(engine, {}, [&](ZV_context *zc) {
        solveOn(zc, engine, lp, LP_LOAD_ALL);
        // Cost, bounds and a row side all change whatever the mode, so data that the mode should
        // leave alone would show up in the record if it were sent.
        lp.cost = {7, 8, 9};
        lp.colLower = {-0.5, -0.25, 0};
        lp.colUpper = {0.5, 0.25, 1e20};
        lp.rowLower = {5, 6};
        solveOn(zc, engine, lp, c.mode);
      });
      const StubLpEngine &s = stub();
      const bool cplex = engine == CPLEX;
      // The only load is that of the first solve; the second one edits the problem the engine
      // already holds.
      EXPECT_EQ(countCalls(cplex ? "CPXLcopylp" : "XPRSloadlp64"), 1);
      EXPECT_EQ(s.cost[2], 9.0);
      EXPECT_EQ(countCalls(cplex ? "CPXLchgcoeflist" : "XPRSchgmcoef"), c.matrixCalls);
      // The new side 5 comes from rowLower, as rowUpper still holds 4. Without a matrix change the
      // engine keeps the 4 of the first load.
      EXPECT_EQ(s.rhs[0], c.matrixCalls == 1 ? 5.0 : 4.0);
      // Must stop the test on a mismatch, because the loop below indexes the recorded calls by
      // this count.
      ASSERT_EQ(s.nBoundCalls, c.boundCalls);
      for (int k = 0; k < c.boundCalls; ++k) {
        // Two of the three columns: the elastic column's bounds are not sent again.
        ASSERT_EQ(s.boundCount[k], 2);
        for (int j = 0; j < 2; ++j) {
          EXPECT_EQ(s.boundIndex[k][j], j);
          EXPECT_EQ(s.boundWhich[k][j], k == 0 ? 'L' : 'U');
          EXPECT_EQ(s.boundValue[k][j], k == 0 ? lp.colLower[j] : lp.colUpper[j]);
        }
      }
      // After a change of cost alone the old basis stays primal feasible, so the primal simplex
      // ("p", or 1 for CPLEX) can go on from it. The other modes use the dual simplex ("d", or 2).
      EXPECT_EQ(std::string(cplex ? "" : s.lastFlags), cplex ? "" : (c.mode == LP_LOAD_COST ? "p" : "d"));
      if (cplex) {
        EXPECT_EQ(lastInt(1062), c.mode == LP_LOAD_COST ? 1 : 2);
      }
    }
  }
}

// With sqpAllowed set, the second solve cannot edit the bounds in place although its mode asks for
// it. The two solves together make one QP load and one LP load, and no bound change.
TEST(EngineLpPath, XpressQpSubproblemsLoadTheHessianThenReloadTheLp) {
  resetStub();
  SmallLp lp;
  runOnStub(XPRESS, {}, [&](ZV_context *zc) {
    // Set before the first solve, so that it is in force for both.
    zc->activeSetState->sqpAllowed = 1;
    solveOn(zc, XPRESS, lp, LP_LOAD_ALL);
    solveOn(zc, XPRESS, lp, LP_LOAD_COST_AND_COLUMNS);
  });
  EXPECT_EQ(countCalls("XPRSloadqp64"), 1);
  EXPECT_EQ(countCalls("XPRSloadlp64"), 1);
  EXPECT_EQ(stub().nBoundCalls, 0);
}

// CPLEX status 4 is inconclusive: the LP is solved once more by primal simplex and the second
// status decides, so {4, 3} ends as infeasible after two solves. unboundedFound is 1 only together
// with LP_STATUS_UNBOUNDED_PROBLEM; codes 0, 5 and 9 give LP_STATUS_UNBOUNDED and leave it 0.
TEST(EngineLpPath, StatusMapsOfBothEngines) {
  struct Case {
    Engine engine;
    std::vector<int> script;
    int32_t expected, unbounded, solves;
  };
  const std::vector<Case> cases = {
      {CPLEX, {1}, LP_STATUS_OPTIMAL, 0, 1},           {CPLEX, {3}, LP_STATUS_INFEASIBLE, 0, 1},
      {CPLEX, {2}, LP_STATUS_UNBOUNDED_PROBLEM, 1, 1}, {CPLEX, {10}, LP_STATUS_LIMIT, 0, 1},
      {CPLEX, {11}, LP_STATUS_LIMIT, 0, 1},            {CPLEX, {12}, LP_STATUS_FAILED, 0, 1},
      {CPLEX, {40}, LP_STATUS_FAILED, 0, 1},           {CPLEX, {0}, LP_STATUS_UNBOUNDED, 0, 1},
      {CPLEX, {5}, LP_STATUS_UNBOUNDED, 0, 1},         {CPLEX, {9}, LP_STATUS_UNBOUNDED, 0, 1},
      {CPLEX, {4, 3}, LP_STATUS_INFEASIBLE, 0, 2},     {CPLEX, {4, 2}, LP_STATUS_UNBOUNDED_PROBLEM, 1, 2},
      {XPRESS, {1}, LP_STATUS_OPTIMAL, 0, 1},          {XPRESS, {2}, LP_STATUS_INFEASIBLE, 0, 1},
      {XPRESS, {5}, LP_STATUS_UNBOUNDED_PROBLEM, 1, 1}, {XPRESS, {4}, LP_STATUS_LIMIT, 0, 1},
      {XPRESS, {3}, LP_STATUS_FAILED, 0, 1},           {XPRESS, {6}, LP_STATUS_FAILED, 0, 1},
  };
  for (const Case &c : cases) {
    resetStub();
    // The stub hands out one status for each solve and repeats the last, so the script length must
    // match the entries copied.
    stub().nStatus = static_cast<int>(c.script.size());
    std::copy(c.script.begin(), c.script.end(), stub().status);
    stub().iterations = 17;
    SmallLp lp;
    // Starts at -1, so that a body that never ran is not mistaken for a flag of 0.
    int32_t unbounded = -1;
    runOnStub(c.engine, {}, [&](ZV_context *zc) {
      solveOn(zc, c.engine, lp, LP_LOAD_ALL);
      unbounded = zc->activeSetState->lp.unboundedFound;
    });
    EXPECT_EQ(lp.status, c.expected) << c.script[0];
    EXPECT_EQ(unbounded, c.unbounded) << c.script[0];
    // Still 17 after a second solve: the count is the one the engine reports, not a sum over the
    // solves.
    EXPECT_EQ(lp.iterations, 17);
    if (c.engine == CPLEX) {
      EXPECT_EQ(countCalls("CPXLlpopt"), c.solves) << c.script[0];
      if (c.solves == 2) {
        EXPECT_EQ(lastInt(1062), 1);  // re-solved by primal
      }
    }
  }
}

// The stub's codes are the engine's own, and lp.basis holds the mapped ones. Column codes map
// alike for both engines, while row codes 2 and 3 are treated differently.
TEST(EngineLpPath, BasisMapsOfBothEngines) {
  for (Engine engine : {CPLEX, XPRESS}) {
    resetStub();
    const int cols[] = {0, 1, 2}, rows[] = {1, 3};
    std::copy(cols, cols + 3, stub().colBasis);
    std::copy(rows, rows + 2, stub().rowBasis);
    SmallLp lp;
    runOnStub(engine, {}, [&](ZV_context *zc) { solveOn(zc, engine, lp, LP_LOAD_ALL); });
    // Entries 0 to 2 of the basis are the columns; entries 3 and 4 are the rows.
    const std::vector<int32_t> columns(lp.basis.begin(), lp.basis.begin() + 3);
    EXPECT_EQ(columns, (std::vector<int32_t>{LP_BASIS_AT_LOWER, LP_BASIS_BASIC, LP_BASIS_AT_UPPER}));
    EXPECT_EQ(lp.basis[3], LP_BASIS_BASIC);
    // Row code 3: CPLEX leaves it as it is, Xpress takes it as basic.
    EXPECT_EQ(lp.basis[4], engine == CPLEX ? 3 : LP_BASIS_BASIC);
  }
  for (Engine engine : {CPLEX, XPRESS}) {
    resetStub();
    // Column code 3 becomes superbasic. Row code 2 stays as it is with CPLEX, but Xpress takes it
    // as at lower.
    const int cols[] = {3, 0, 0}, rows[] = {0, 2};
    std::copy(cols, cols + 3, stub().colBasis);
    std::copy(rows, rows + 2, stub().rowBasis);
    SmallLp lp;
    runOnStub(engine, {}, [&](ZV_context *zc) { solveOn(zc, engine, lp, LP_LOAD_ALL); });
    EXPECT_EQ(lp.basis[0], LP_BASIS_SUPERBASIC);
    EXPECT_EQ(lp.basis[3], LP_BASIS_AT_LOWER);
    EXPECT_EQ(lp.basis[4], engine == CPLEX ? 2 : LP_BASIS_AT_LOWER);
  }
}

// A failed environment or problem creation tells which one failed (the
// environment on stderr), ends the set-up with -501 and creates nothing after.
TEST(EngineLpPath, FailedCreationIsToldAndEndsTheSetUp) {
  struct Case {
    Engine engine;
    const char *failing;
    const char *message;
    bool onStderr;
    // Creation attempts, failed ones included. A failed environment stops before the first
    // attempt, and a failed problem stops after it, so the second problem of a normal set-up is
    // never tried.
    int probCreates;
  };
  const std::vector<Case> cases = {
      {CPLEX, "CPXLopenCPLEX", "\nCould not open CPLEX environment.\n", true, 0},
      {CPLEX, "CPXLcreateprob", "Failed to create CPLEX model.\n", false, 1},
      {XPRESS, "XPRScreateprob", "Failed to create XPRESS model.\n", false, 1},
  };
  for (const Case &c : cases) {
    resetStub();
    std::strcpy(stub().failing, c.failing);
    std::string out;
    bool ran = false;
    // The environment message bypasses the solver's own output, so stderr is captured besides the
    // OutputCapture text.
    testing::internal::CaptureStderr();
    const int rc = runOnStub(c.engine, {}, [&ran](ZV_context *) { ran = true; }, ZV_STUB_LP_FULL, &out);
    const std::string err = testing::internal::GetCapturedStderr();
    const int probCreates = stub().probCreates;
    stub().failing[0] = '\0';
    EXPECT_EQ(rc, -501) << c.failing;
    EXPECT_FALSE(ran) << c.failing;
    EXPECT_NE((c.onStderr ? err : out).find(c.message), std::string::npos) << c.failing << out << err;
    EXPECT_EQ(probCreates, c.probCreates) << c.failing;
  }
}

// A failed load, edit, optimise or query gives status 3 and a reload next
// time, whatever status the engine would have reported.
TEST(EngineLpPath, FailedEngineCallGivesStatus3AndAReload) {
  struct Case {
    Engine engine;
    const char *failing;
    // Mode of the second solve, chosen so that it reaches the failing entry point: CPXLchgobj, for
    // one, is tried with a cost-only change of a problem already loaded.
    int32_t mode;
  };
  const std::vector<Case> cases = {
      {CPLEX, "CPXLcopylp", LP_LOAD_ALL},        {CPLEX, "CPXLchgobj", LP_LOAD_COST},
      {CPLEX, "CPXLlpopt", LP_LOAD_ALL},         {CPLEX, "CPXLsolution", LP_LOAD_ALL},
      {CPLEX, "CPXLgetbase", LP_LOAD_ALL},       {CPLEX, "CPXLchgbds", LP_LOAD_COST_AND_COLUMNS},
      {XPRESS, "XPRSloadlp64", LP_LOAD_ALL},     {XPRESS, "XPRSchgmcoef", LP_LOAD_CHANGE_ALL},
      {XPRESS, "XPRSlpoptimize", LP_LOAD_ALL},   {XPRESS, "XPRSgetintattrib64", LP_LOAD_ALL},
      {XPRESS, "XPRSgetlpsol", LP_LOAD_ALL},     {XPRESS, "XPRSgetbasis", LP_LOAD_ALL},
  };
  for (const Case &c : cases) {
    resetStub();
    SmallLp lp;
    int32_t reload = -1, reloadBefore = -1;
    runOnStub(c.engine, {}, [&](ZV_context *zc) {
      // A first solve without failures loads the problem, which the edit modes need, and shows
      // that lpReload is 0 beforehand.
      solveOn(zc, c.engine, lp, LP_LOAD_ALL);
      reloadBefore = zc->activeSetState->lpReload;
      std::strcpy(stub().failing, c.failing);
      // Clears the first solve's result, so LP_STATUS_FAILED can only come from the second.
      lp.status = -1;
      solveOn(zc, c.engine, lp, c.mode);
      reload = zc->activeSetState->lpReload;
      // Cleared before the body returns, so the teardown is not made to fail as well.
      stub().failing[0] = '\0';
    });
    EXPECT_EQ(reloadBefore, 0) << c.failing;
    EXPECT_EQ(lp.status, LP_STATUS_FAILED) << c.failing;
    EXPECT_EQ(reload, 1) << c.failing;
  }
}

// Every environment, problem and library start has its release at the end
// of the solve.
TEST(EngineLpPath, TeardownReleasesEveryObject) {
  // The counts are read after runOnStub has returned, when the solve is over and its context is
  // gone.
  for (Engine engine : {CPLEX, XPRESS}) {
    resetStub();
    SmallLp lp;
    runOnStub(engine, {}, [&](ZV_context *zc) { solveOn(zc, engine, lp, LP_LOAD_ALL); });
    const StubLpEngine &s = stub();
    // A solve makes two problems. With CPLEX each goes with an environment of its own, while
    // Xpress opens none and starts its library once for both.
    EXPECT_EQ(s.probCreates, 2);
    EXPECT_EQ(s.probFrees, 2);
    EXPECT_EQ(s.envOpens, engine == CPLEX ? 2 : 0);
    EXPECT_EQ(s.envCloses, s.envOpens);
    EXPECT_EQ(s.inits, engine == XPRESS ? 1 : 0);
    EXPECT_EQ(s.ends, s.inits);
  }
}

// The clone must own a separate problem: sharing the original's pointer would have both contexts
// release the same object.
TEST(EngineLpPath, CloneGetsItsOwnXpressProblem) {
  resetStub();
  runOnStub(XPRESS, {}, [](ZV_context *zc) {
    ZV_context *clone = cloneSolverInstance(zc, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    ASSERT_NE(clone, nullptr);
    copyModelAndParams(zc, clone, 1, 1, 0);
    EXPECT_NE(clone->xpressProblem, nullptr);
    EXPECT_NE(clone->xpressProblem, zc->xpressProblem);
    // The problem and its controls are copied by separate calls, and each is made once.
    EXPECT_EQ(stub().copies, 1);
    EXPECT_EQ(stub().controlCopies, 1);
    // The clone is freed while the original is still in its solve, so its release must leave the
    // original's problem and the library usable.
    EXPECT_EQ(ZV_free(&clone), 0);
  });
  const StubLpEngine &s = stub();
  // Two problems belong to the original, as in the teardown test, and the third is the clone's.
  EXPECT_EQ(s.probCreates, 3);
  EXPECT_EQ(s.probFrees, 3);
  // Library starts and ends still balance with a clone in between.
  EXPECT_EQ(s.ends, s.inits);
}

}  // namespace
