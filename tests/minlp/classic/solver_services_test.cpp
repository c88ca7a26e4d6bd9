// The MIP log, the incumbent rule, the subproblem counter, the integrality
// helpers and the context's MIP results of the classic methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "classic_fixtures.h"
#include "context/alloc.h"
#include "linalg/timers.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "output/json_report.h"
#include "zorvan.h"

namespace classictest {
namespace {

// A classic solve object over the fixture's model (n 3, even variables
// integer, m 4) with a tree whose root bound is given.
class SolverServicesTest : public ClassicTest {
 protected:
  // The incumbent objective starts at DBL_MAX because that is what MINLPgetIncumbentObj must
  // report before any point is offered. Both improvement tolerances are 1e-6, so around an
  // objective of 100 the relative one asks for a gain of about 1e-4.
  SolverServicesTest() {
    solver.pCtx = zc.get();
    solver.dIncumbentObj = DBL_MAX;
    zc->mipImproveTolAbs = 1e-6;
    zc->mipImproveTolRel = 1e-6;
    if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  }
  // The incumbent arrays are filled by MINLPsetIncumbent but released here. In tests that never
  // offer a point they are still null from the value-initialised solver.
  ~SolverServicesTest() override {
    for (double **array : {&solver.pIncumbentX, &solver.pIncumbentLambda, &solver.pIncumbentC}) freeDoubles(array);
  }
  // The root's bound acts as the relaxation bound of the whole search while the root is the only
  // node: bound 8 and incumbent 10 give a gap of 2.
  void withTree(double rootBound) {
    solver.pTree = makeTree(TREE_SELECT_AUTO, 0);
    NODEsetBound(TREEgetRoot(solver.pTree), rootBound);
  }
  // The sizes follow the model: 3 values of x, 4 rows, and 3 + 4 = 7 multipliers. The four errors
  // all differ, so a mix-up between them on the way to the context getters would show.
  void offer(double obj) {
    const std::vector<double> x{1.0, 2.0, 3.0}, lambda(7, 0.5), c(4, 1.5);
    MINLPsetIncumbent(&solver, x.data(), lambda.data(), c.data(), obj, 1e-9, 1e-10, 1e-7, 1e-8);
  }

  MINLPsolver solver{};
};

TEST_F(SolverServicesTest, SolveLimitReturnsItsCodeAndKeepsTheCount) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_MAXSOLVES, 3), 0);
  solver.nDebug = 1;
  solver.fDebug = debug.get();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(MINLPbeginSubproblem(&solver, "Root MINLP-R"), 0);
  // A refused call returns the limit's code and leaves the counter alone, which is why the count
  // below is still 3 after five calls. Raising nHaveIncumbent by hand is enough to turn -415 into
  // -405.
  EXPECT_EQ(MINLPbeginSubproblem(&solver, "Root MINLP-R"), -415);
  solver.nHaveIncumbent = 1;
  EXPECT_EQ(MINLPbeginSubproblem(&solver, "Root MINLP-R"), -405);
  EXPECT_EQ(MINLPgetNumSubproblems(&solver), 3);
  const std::string text = debug.text();
  // The number in brackets is the counter after the call has raised it, so the third accepted
  // subproblem is logged as 3.
  EXPECT_NE(text.find("\n[    3] Initializing new Zorvan to solve Root MINLP-R\n"), std::string::npos);
  EXPECT_NE(text.find("Maximum number of NLP solves reached.\n"), std::string::npos);
}

TEST_F(SolverServicesTest, IncumbentNeedsTheImprovementTolerance) {
  struct Case {
    int32_t objGoal;
    double first, offered;
    bool taken;
  };
  // At 100 the relative tolerance 1e-6 asks for a gain of 1e-4. A gain of 0.001 passes, while
  // 0.00005 fails although it is far above the absolute tolerance of 1e-6. Goal 0 minimises and
  // goal 1 maximises; with goal 2 a second point is refused even at half the first objective.
  const Case cases[] = {
      {0, 100.0, 99.999, true},  {0, 100.0, 99.99995, false}, {0, 100.0, 100.5, false},
      {1, 100.0, 100.001, true}, {1, 100.0, 100.00005, false}, {2, 100.0, 50.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offered);
    // This solver's dIncumbentObj is 0, not DBL_MAX. A minimisation that compared 100 with it
    // would refuse the first point, so acceptance has to rest on whether an incumbent exists.
    MINLPsolver s{};
    s.pCtx = zc.get();
    zc->objGoal = c.objGoal;
    double obj = 0.0;
    // Without an incumbent the getter returns 0, and it accepts null for the arrays the caller
    // does not want.
    EXPECT_EQ(MINLPgetIncumbent(&s, &obj, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(MINLPisImproving(&s, c.first), 1);
    // The temporary vector lives only until the end of this statement, so the solver must keep its
    // own copy of x; that copy is what freeDoubles releases at the end of the loop.
    MINLPsetIncumbent(&s, std::vector<double>(3, 1.0).data(), nullptr, nullptr, c.first, 0, 0, 0, 0);
    EXPECT_EQ(MINLPhasIncumbent(&s), 1);  // the first offer is always taken
    EXPECT_EQ(MINLPisImproving(&s, c.offered), c.taken ? 1 : 0);
    MINLPsetIncumbent(&s, std::vector<double>(3, 2.0).data(), nullptr, nullptr, c.offered, 0, 0, 0, 0);
    EXPECT_EQ(MINLPgetIncumbentObj(&s), c.taken ? c.offered : c.first);
    freeDoubles(&s.pIncumbentX);
  }
  zc->objGoal = 0;
}

// opttol_abs and opttol at their automatic value -1 reach the improvement
// tolerances unresolved; a worse point is still refused (as written, 7
// replaced the incumbent 8 of a maximisation).
TEST_F(SolverServicesTest, AutomaticImprovementTolerancesRefuseWorsePoints) {
  zc->mipImproveTolAbs = -1.0;
  zc->mipImproveTolRel = -1.0;
  for (int32_t goal : {0, 1}) {
    MINLPsolver s{};
    s.pCtx = zc.get();
    zc->objGoal = goal;
    MINLPsetIncumbent(&s, std::vector<double>(3, 1.0).data(), nullptr, nullptr, 8.0, 0, 0, 0, 0);
    // Taken literally, a tolerance of -1 would move the threshold to the worse side of 8. One unit
    // worse must therefore be refused and half a unit better accepted, in both directions.
    const double worse = goal == 1 ? 7.0 : 9.0, better = goal == 1 ? 8.5 : 7.5;
    EXPECT_EQ(MINLPisImproving(&s, worse), 0) << goal;
    EXPECT_EQ(MINLPisImproving(&s, better), 1) << goal;
    MINLPsetIncumbent(&s, std::vector<double>(3, 2.0).data(), nullptr, nullptr, worse, 0, 0, 0, 0);
    EXPECT_EQ(MINLPgetIncumbentObj(&s), 8.0);
    freeDoubles(&s.pIncumbentX);
  }
}

TEST_F(SolverServicesTest, IncumbentCopiesThePointAndTheErrors) {
  EXPECT_EQ(MINLPgetIncumbentObj(&solver), DBL_MAX);
  offer(5.0);
  double obj = 0.0;
  std::vector<double> x(3), lambda(7), c(4);
  EXPECT_EQ(MINLPgetIncumbent(&solver, &obj, x.data(), lambda.data(), c.data()), 1);
  EXPECT_EQ(obj, 5.0);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(lambda, std::vector<double>(7, 0.5));
  EXPECT_EQ(c, std::vector<double>(4, 1.5));
  // The errors are read back through the context, not the solver: accepting an incumbent also
  // publishes its errors there.
  EXPECT_DOUBLE_EQ(ZVL_get_abs_feas_error(zc.get()), 1e-9);
  EXPECT_DOUBLE_EQ(ZVL_get_rel_feas_error(zc.get()), 1e-10);
  EXPECT_DOUBLE_EQ(ZVL_get_abs_opt_error(zc.get()), 1e-7);
  EXPECT_DOUBLE_EQ(ZVL_get_rel_opt_error(zc.get()), 1e-8);
}

TEST_F(SolverServicesTest, IntegralityHelpers) {
  const std::vector<double> x{2.9999999999, 0.3, 2.5};
  // The start value 42 is none of the expected results, so an entry the helper failed to write
  // would be noticed.
  std::vector<int32_t> rounded(3, 42);
  MINLProundIntegers(zc.get(), x.data(), rounded.data());
  // Variables 0 and 2 are integer. 2.9999999999 is close enough to round to 3, 2.5 gets the
  // not-integral mark, and the continuous 0.3 is reported as 0. Only variable 2 then counts as
  // infeasible.
  EXPECT_EQ(rounded, (std::vector<int32_t>{3, 0, kMipNotIntegral}));
  EXPECT_EQ(MINLPcountIntInfeasible(zc.get(), x.data()), 1);
  EXPECT_EQ(MINLPcountIntVars(zc.get()), 2);
}

TEST_F(SolverServicesTest, GapsAndContextResults) {
  withTree(8.0);
  EXPECT_EQ(MINLPupdateContextStats(nullptr, nullptr), 0);
  // With no incumbent there is nothing to measure the bound against, so both gaps are DBL_MAX, and
  // the context receives the same values.
  EXPECT_EQ(MINLPgetAbsGap(&solver), DBL_MAX);
  EXPECT_EQ(MINLPgetRelGap(&solver), DBL_MAX);
  EXPECT_EQ(MINLPgetAbsGap(nullptr), DBL_MAX);
  EXPECT_EQ(MINLPupdateContextStats(&solver, nullptr), 0);
  EXPECT_EQ(ZVL_get_mip_abs_gap(zc.get()), DBL_MAX);
  EXPECT_EQ(ZVL_get_mip_rel_gap(zc.get()), DBL_MAX);

  offer(10.0);
  // Two real counts and one on a null solver, which is ignored, give the 2 nodes expected below.
  MINLPcountNode(&solver);
  MINLPcountNode(&solver);
  MINLPcountNode(nullptr);
  ASSERT_EQ(MINLPbeginSubproblem(&solver, "Root MINLP-R"), 0);
  // The 12 is added to the iteration count, and 9.5 comes back later as the last node's objective.
  // It differs from the bound 8 and the incumbent 10, so the three getters cannot be confused.
  MINLPendSubproblem(0, &solver, nullptr, 12, 9.5, 0.25);
  EXPECT_EQ(MINLPgetNumIters(&solver), 12);
  EXPECT_EQ(MINLPupdateContextStats(&solver, TREEgetRoot(solver.pTree)), 0);  // no node callback

  EXPECT_EQ(ZVL_get_mip_num_nodes(zc.get()), 2);
  EXPECT_EQ(ZVL_get_mip_num_solves(zc.get()), 1);
  EXPECT_DOUBLE_EQ(ZVL_get_mip_abs_gap(zc.get()), 2.0);
  // The gap is |10 - 8| = 2, and the relative gap divides it by the incumbent: 2 / 10 = 0.2.
  EXPECT_DOUBLE_EQ(ZVL_get_mip_rel_gap(zc.get()), 0.2);
  double value = 0.0;
  EXPECT_EQ(ZV_get_mip_incumbent_obj(zc.get(), &value), 0);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &value), 0);
  EXPECT_EQ(value, 8.0);
  EXPECT_EQ(ZV_get_mip_lastnode_obj(zc.get(), &value), 0);
  EXPECT_EQ(value, 9.5);
  std::vector<double> x(3);
  EXPECT_EQ(ZV_get_mip_incumbent_x(zc.get(), x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(SolverServicesTest, SubproblemAccountingInTheDebugFile) {
  solver.nDebug = 1;
  solver.fDebug = debug.get();
  MINLPendSubproblem(-400, &solver, nullptr, 3, 1.5, 0.0);
  // The comparison covers the whole file, so it also fixes that the 3 iterations are not printed.
  EXPECT_EQ(debug.text(), "Zorvan finished with status -400\n  Final objective =   1.5000000000000000e+00\n\n");
}

TEST_F(SolverServicesTest, JsonRecordsOfSolutionsAndBounds) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUT_JSONINFO, 1), 0);
  jsonReportCreate(zc.get());
  withTree(8.0);
  offer(10.0);
  offer(9.0);
  MINLPrecordBound(&solver);  // not convex: no record
  zc->convexFlag = 1;
  MINLPrecordBound(&solver);
  const auto *report = static_cast<const cJSON *>(zc->jsonReport);
  ASSERT_NE(report, nullptr);
  // Solutions and bounds are numbered separately, each from 1. The call made before convexFlag was
  // set used up no number, so the root's bound 8 is Bound1 and no Bound2 exists.
  for (const auto &[name, value] : {std::pair<const char *, double>{"Solution1", 10.0}, {"Solution2", 9.0},
                                    {"Bound1", 8.0}}) {
    const cJSON *record = cJSON_GetObjectItemCaseSensitive(report, name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItemCaseSensitive(record, "Value")), value) << name;
    EXPECT_NE(cJSON_GetObjectItemCaseSensitive(record, "Time"), nullptr) << name;
  }
  EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(report, "Bound2"), nullptr);
  jsonReportRelease(zc.get());
}

TEST_F(SolverServicesTest, HeaderLinesByMethodAndOutlevel) {
  struct Case {
    int32_t method, outlevel;
    const char *firstLine;
    int lines;
  };
  const Case cases[] = {
      {ZV_MIP_METHOD_MISQP, 1, "                                              Best\n", 3},
      {ZV_MIP_METHOD_MISQP, 3, "                                              Best                          Cumulative\n", 3},
      {4, 1, "   Node    Left    Iinf     Objective         Best Relaxatn  Best Incumbent\n", 2},
      {4, 2, "                                            Best        Best     Cumulative\n", 3},
      {4, 0, nullptr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.outlevel);
    zc->options.mip_method = c.method;
    zvtest::OutputCapture out(zc.get());
    MINLPprintHeader(zc.get(), c.outlevel);
    if (c.firstLine == nullptr) {
      EXPECT_EQ(out.text(), "");
      continue;
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The header opens with an empty line, hence the extra newline here and the + 1
    // in the count below.
    EXPECT_EQ(out.text().rfind(std::string("\n") + c.firstLine, 0), 0u) << out.text();
    EXPECT_EQ(std::count(out.text().begin(), out.text().end(), '\n'), c.lines + 1);
  }
}

TEST_F(SolverServicesTest, NodeLinesMarkPointsWithoutFractionalVariables) {
  withTree(1.0);
  solver.nNumNodes = 4;
  solver.nDebug = 1;
  solver.fDebug = debug.get();
  zvtest::OutputCapture out(zc.get());
  MINLPprintNodeLine(&solver, 1, 0, 2.5);
  // The star marks a point with zero fractional variables. The last column stays blank until an
  // incumbent exists.
  EXPECT_EQ(out.text(), "*      4       0       0    2.500000e+00       1.000000e+00                \n");
  out.clear();
  offer(3.0);
  MINLPprintNodeLine(&solver, 1, 2, 2.5);
  EXPECT_EQ(out.text(), "       4       0       2    2.500000e+00       1.000000e+00    3.000000e+00\n");
  out.clear();
  MINLPprintRootLine(&solver, 2, 2.5);
  // Only the start of the root line is compared, because it ends in a time that varies between
  // runs.
  EXPECT_EQ(out.text().rfind("*      4       0       0    2.50e+00       1.00e+00    3.00e+00       0.", 0), 0u) << out.text();
  out.clear();
  MINLPprintNodeLine(&solver, 0, 0, 2.5);
  EXPECT_EQ(out.text(), "");
  const std::string framed = debug.text();
  // The debug file gets its own header and closing rule around the node line, independent of the
  // captured output.
  EXPECT_NE(framed.find("   Node    Left    Iinf     Objective         Best relaxatn  Best incumbent\n"),
            std::string::npos);
  EXPECT_NE(framed.find("    3.000000e+00\n----------------------------------------------------------------------------\n\n"),
            std::string::npos);
}

// A negative mip_opt_gap_abs warns when the gap is below its magnitude.
TEST_F(SolverServicesTest, NegativeGapWarning) {
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MIP_OPTGAPABS, -0.5), 0);
  withTree(1.0);
  // With the bound at 1, incumbent 2.0 leaves a gap of 1, above 0.5, and 1.2 leaves 0.2, below it.
  for (const auto &[incumbent, warned] : {std::pair<double, bool>{2.0, false}, {1.2, true}}) {
    // Clearing the flag makes the next offer a first offer, so it is taken whatever the previous
    // round left behind.
    solver.nHaveIncumbent = 0;
    offer(incumbent);
    zvtest::OutputCapture out(zc.get());
    MINLPprintNodeLine(&solver, 1, 0, 2.0);
    EXPECT_EQ(out.text().find("  WARNING -- optimality gap is negative\n") != std::string::npos, warned) << incumbent;
  }
}

TEST_F(SolverServicesTest, MessagesAreDataNotFormats) {
  zvtest::OutputCapture out(zc.get());
  // If the text were used as a format, %s and %n would look for arguments that were never passed.
  // It has to come out character for character.
  MINLPprintMessage(&solver, "100% %s %n\n");
  EXPECT_EQ(out.text(), "100% %s %n\n");
}

}  // namespace
}  // namespace classictest
