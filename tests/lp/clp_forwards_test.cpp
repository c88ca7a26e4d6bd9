// The binding's entries that forward to one Clp facility each, by group:
// other solves, rays, names, parameters, second names, structure, files and
// the solve-options record.
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "column_lp.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"

// Clp's saveModel leaves one work array behind on every call.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() { return "leak:ClpSimplex::saveModel\n"; }
#endif

namespace {

// Tolerance for solved values, which carry rounding error. Settings that are only stored and read
// back are compared exactly with EXPECT_EQ instead.
constexpr double kTol = 1e-9;
// Barrier without crossover stops at an interior approximation.
constexpr double kBarrierTol = 1e-6;

// Runs a table of solve routes over the same small problem, min -x - y. The optimum is x = 1.6, y
// = 1.2, so the objective is -1.6 - 1.2 = -2.8 whichever algorithm gets there.
TEST(ClpForwards, EverySolveReachesTheOptimum) {
  struct Case {
    const char *name;
    // A plain function pointer, so an entry that needs more than the handle is wrapped in a lambda
    // without captures, which converts to this type.
    int (*solve)(ClpHandle *);
    double tol;
  };
  const Case cases[] = {
      {"initial primal", clpcInitialPrimalSolve, kTol},
      {"initial dual", clpcInitialDualSolve, kTol},
      {"barrier", clpcInitialBarrierSolve, kTol},
      {"barrier without crossover", clpcInitialBarrierNoCrossSolve, kBarrierTol},
      {"automatic", clpcInitialSolve, kTol},
      {"primal", [](ClpHandle *h) { return clpcPrimal(h, 0); }, kTol},
      {"with options",
       [](ClpHandle *h) {
         // The caller owns the options record. It has to live until the solve returns, so the
         // result is kept in rc and the record is deleted before rc is handed back.
         ClpSolve *options = clpcSolveOptionsNew();
         clpcSolveOptionsSetSolveType(options, 1, -1);
         clpcSolveOptionsSetPresolveType(options, 0, -1);
         const int rc = clpcInitialSolveWithOptions(h, options);
         clpcSolveOptionsDelete(options);
         return rc;
       },
       kTol},
      {"after crash and idiot",
       [](ClpHandle *h) {
         // Crash and idiot only prepare a starting point. Their own results are ignored, and the
         // primal solve that follows supplies the return code and the optimum.
         clpcCrash(h, 1000.0, 1);
         clpcIdiot(h, (5 << 3) | 1);
         return clpcPrimal(h, 0);
       },
       kTol},
  };
  for (const Case &c : cases) {
    // Each case loads a new handle, so no basis or solution left by an earlier algorithm can make
    // a later one look successful.
    Handle lp = loadedHandle(twoByTwoLp());
    EXPECT_EQ(c.solve(lp.get()), 0) << c.name;
    EXPECT_EQ(clpcIsProvenOptimal(lp.get()), 1) << c.name;
    EXPECT_NEAR(clpcGetObjValue(lp.get()), -2.8, c.tol) << c.name;
    EXPECT_NEAR(clpcGetColSolution(lp.get())[0], 1.6, c.tol) << c.name;
    // Recomputes the feasibility figures from the current solution, so the flag, count and sum
    // read next describe this solution and not figures left over from inside the solve.
    clpcCheckSolution(lp.get());
    EXPECT_EQ(clpcPrimalFeasible(lp.get()), 1) << c.name;
    EXPECT_EQ(clpcNumberPrimalInfeasibilities(lp.get()), 0) << c.name;
    EXPECT_NEAR(clpcSumPrimalInfeasibilities(lp.get()), 0.0, kTol) << c.name;
  }
}

// Checks that a ray is handed out only for the status it belongs to: an infeasibility ray with
// status 1, an unbounded ray with status 2, and neither at an optimum.
TEST(ClpForwards, RaysFollowTheProblemStatus) {
  // x + y >= 5 with x, y <= 1: infeasible; min -x with x free above: unbounded.
  ColumnLp infeasible;
  infeasible.m = 1;
  // With both columns capped at 1, x + y reaches at most 2, so the lower limit of 5 can't be met.
  infeasible.rowLower = {5.0};
  infeasible.rowUpper = {DBL_MAX};
  infeasible.addColumn(0.0, 1.0, 1.0, {{0, 1.0}});
  infeasible.addColumn(0.0, 1.0, 1.0, {{0, 1.0}});
  ColumnLp unbounded;
  unbounded.m = 1;
  unbounded.rowLower = {-DBL_MAX};
  unbounded.rowUpper = {1.0};
  // The row reads -x <= 1, which holds for every x >= 0. Nothing stops x from growing, and each
  // unit lowers the objective by 1.
  unbounded.addColumn(0.0, DBL_MAX, -1.0, {{0, -1.0}});

  Handle lp = loadedHandle(infeasible);
  clpcDual(lp.get(), 0);
  EXPECT_EQ(clpcStatus(lp.get()), 1);
  EXPECT_EQ(clpcIsProvenPrimalInfeasible(lp.get()), 1);
  EXPECT_EQ(clpcUnboundedRay(lp.get()), nullptr);
  // The returned array belongs to the caller and is released with clpcFreeRay, separately from the
  // handle.
  double *ray = clpcInfeasibilityRay(lp.get());
  ASSERT_NE(ray, nullptr);
  EXPECT_NE(ray[0], 0.0);
  clpcFreeRay(ray);

  // Assigning to lp replaces the infeasible model's handle. The ray taken from it has already been
  // released at this point.
  lp = loadedHandle(unbounded);
  clpcPrimal(lp.get(), 0);
  EXPECT_EQ(clpcStatus(lp.get()), 2);
  EXPECT_EQ(clpcIsProvenDualInfeasible(lp.get()), 1);
  EXPECT_EQ(clpcInfeasibilityRay(lp.get()), nullptr);
  ray = clpcUnboundedRay(lp.get());
  ASSERT_NE(ray, nullptr);
  // The ray is a direction in column space. Its entry for x has to be positive, because raising x
  // is what improves the objective.
  EXPECT_GT(ray[0], 0.0);
  clpcFreeRay(ray);

  lp = loadedHandle(twoByTwoLp());
  clpcDual(lp.get(), 0);
  EXPECT_EQ(clpcInfeasibilityRay(lp.get()), nullptr);
  EXPECT_EQ(clpcUnboundedRay(lp.get()), nullptr);
  EXPECT_EQ(clpcDualFeasible(lp.get()), 1);
  EXPECT_EQ(clpcNumberDualInfeasibilities(lp.get()), 0);
  EXPECT_NEAR(clpcSumDualInfeasibilities(lp.get()), 0.0, kTol);
}

TEST(ClpForwards, NamesAreCopiedAndReadBack) {
  Handle lp = loadedHandle(twoByTwoLp());
  const char *rows[] = {"cap", "labour"};
  const char *columns[] = {"x", "y"};
  clpcCopyNames(lp.get(), rows, columns);
  char name[32];
  clpcRowName(lp.get(), 1, name);
  EXPECT_STREQ(name, "labour");
  clpcColumnName(lp.get(), 0, name);
  EXPECT_STREQ(name, "x");
  // The longest name given is "labour" with 6 characters, so the reported length can't be smaller
  // than that.
  EXPECT_GE(clpcLengthNames(lp.get()), 6);
  EXPECT_EQ(clpcSetProblemName(lp.get(), "plan"), 1);
  char shortName[3];
  // The size passed counts the terminator: 3 bytes hold two characters and the closing zero, so
  // "plan" is cut to "pl". The 32-byte buffer used next takes the whole name.
  clpcProblemName(lp.get(), sizeof shortName, shortName);
  EXPECT_STREQ(shortName, "pl");
  clpcProblemName(lp.get(), sizeof name, name);
  EXPECT_STREQ(name, "plan");
  clpcDropNames(lp.get());
  EXPECT_EQ(clpcLengthNames(lp.get()), 0);
  clpcRowName(lp.get(), 1, name);  // Clp makes one up
  EXPECT_GT(std::strlen(name), 0u);
}

// Writes each setting and reads it back through its partner entry. The handle is shared by the
// whole test, so settings made early, such as the objective limit of 12.5, are still stored when
// the solves at the end run.
TEST(ClpForwards, ParametersRoundTrip) {
  Handle lp = loadedHandle(twoByTwoLp());
  clpcSetDualObjectiveLimit(lp.get(), 12.5);
  EXPECT_EQ(clpcDualObjectiveLimit(lp.get()), 12.5);
  clpcSetMaximumCpuSeconds(lp.get(), 5.0);
  EXPECT_GE(clpcMaximumSeconds(lp.get()), 5.0);  // counted from the call
  clpcSetMaximumCpuSeconds(lp.get(), -1.0);
  EXPECT_LT(clpcMaximumSeconds(lp.get()), 0.0);  // no limit
  clpcSetSmallElementValue(lp.get(), 1e-15);
  EXPECT_EQ(clpcGetSmallElementValue(lp.get()), 1e-15);
  // Only the address of marker matters. The handle has to give back the same pointer it was given.
  int marker = 0;
  clpcSetUserPointer(lp.get(), &marker);
  EXPECT_EQ(clpcGetUserPointer(lp.get()), &marker);
  clpcScaling(lp.get(), 0);
  EXPECT_EQ(clpcScalingFlag(lp.get()), 0);
  clpcSetDualBound(lp.get(), 1e8);
  EXPECT_EQ(clpcDualBound(lp.get()), 1e8);
  clpcSetInfeasibilityCost(lp.get(), 1e6);
  EXPECT_EQ(clpcInfeasibilityCost(lp.get()), 1e6);
  clpcSetPerturbation(lp.get(), 100);
  EXPECT_EQ(clpcPerturbation(lp.get()), 100);
  clpcSetAlgorithm(lp.get(), -1);
  EXPECT_EQ(clpcAlgorithm(lp.get()), -1);
  // No solve has run yet. The status, secondary status and iteration count are written by hand,
  // which shows that the query entries read the stored values.
  clpcSetProblemStatus(lp.get(), 4);
  EXPECT_EQ(clpcIsAbandoned(lp.get()), 1);
  clpcSetSecondaryStatus(lp.get(), 9);
  EXPECT_EQ(clpcSecondaryStatus(lp.get()), 9);
  clpcSetNumberIterations(lp.get(), 17);
  EXPECT_EQ(clpcIterationCount(lp.get()), 17);
  EXPECT_EQ(clpcIsPrimalObjectiveLimitReached(lp.get()), 0);

  // The offset and the direction enter the objective value.
  clpcSetObjectiveOffset(lp.get(), 1.0);
  EXPECT_EQ(clpcObjectiveOffset(lp.get()), 1.0);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  // Clp subtracts the offset from the objective: -2.8 - 1.0 = -3.8.
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -3.8, kTol);
  clpcSetObjSense(lp.get(), -1.0);
  EXPECT_EQ(clpcGetObjSense(lp.get()), -1.0);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);  // max -x - y: 0 at the origin
  // At the origin -x - y is 0, and the offset is still subtracted after the change of direction: 0
  // - 1.0 = -1.0.
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -1.0, kTol);
  EXPECT_EQ(clpcIsDualObjectiveLimitReached(lp.get()), 0);
}

// Apart from the two counts and the last check, these comparisons are between pointers. Both names
// must return the same array of the model; an equal copy would fail.
TEST(ClpForwards, SecondNamesGiveTheSameArrays) {
  Handle lp = loadedHandle(twoByTwoLp());
  ASSERT_EQ(clpcDual(lp.get(), 0), 0);
  ClpHandle *h = lp.get();
  EXPECT_EQ(clpcRowCount(h), clpcNumberRows(h));
  EXPECT_EQ(clpcColumnCount(h), clpcNumberColumns(h));
  EXPECT_EQ(clpcGetRowLower(h), clpcRowLower(h));
  EXPECT_EQ(clpcGetRowUpper(h), clpcRowUpper(h));
  EXPECT_EQ(clpcGetColLower(h), clpcColumnLower(h));
  EXPECT_EQ(clpcGetColUpper(h), clpcColumnUpper(h));
  EXPECT_EQ(clpcGetObjCoefficients(h), clpcObjective(h));
  EXPECT_EQ(clpcGetColSolution(h), clpcPrimalColumnSolution(h));
  EXPECT_EQ(clpcGetRowActivity(h), clpcPrimalRowSolution(h));
  EXPECT_EQ(clpcGetRowPrice(h), clpcDualRowSolution(h));
  EXPECT_EQ(clpcGetReducedCost(h), clpcDualColumnSolution(h));
  // The first row is x + 2y <= 4 and is tight at the optimum: 1.6 + 2 * 1.2 = 4.0.
  EXPECT_NEAR(clpcGetRowActivity(h)[0], 4.0, kTol);
}

TEST(ClpForwards, StructureStatusesAndIntegerMarks) {
  Handle lp = loadedHandle(twoByTwoLp());
  // A third column z with cost -2 in both rows: min -x - y - 2z.
  const double lower[] = {0.0}, upper[] = {1.0}, cost[] = {-2.0}, values[] = {1.0, 1.0};
  // Column starts hold one entry more than there are columns. Here {0, 2} says that z owns entries
  // 0 and 1, one in each row.
  const int starts[] = {0, 2}, rows[] = {0, 1};
  clpcAddColumns(lp.get(), 1, lower, upper, cost, starts, rows, values);
  ASSERT_EQ(clpcNumberColumns(lp.get()), 3);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  EXPECT_NEAR(clpcPrimalColumnSolution(lp.get())[2], 1.0, kTol);
  // Clp keeps one status byte per column followed by one per row, so 3 columns and 2 rows make 5
  // bytes. They are copied out because the model is changed further down, before the test ends.
  const std::vector<unsigned char> statuses(clpcStatusArray(lp.get()), clpcStatusArray(lp.get()) + 5);
  EXPECT_EQ(clpcStatusExists(lp.get()), 1);

  // One mark per column: x and z are integer, y is continuous. Deleting the marks must bring back
  // a null array, not an array of zeros.
  const char marks[] = {1, 0, 1};
  clpcCopyInIntegerInformation(lp.get(), marks);
  ASSERT_NE(clpcIntegerInformation(lp.get()), nullptr);
  EXPECT_EQ(clpcIntegerInformation(lp.get())[2], 1);
  clpcDeleteIntegerInformation(lp.get());
  EXPECT_EQ(clpcIntegerInformation(lp.get()), nullptr);

  Handle other = loadedHandle(twoByTwoLp());
  // The second model needs the same third column before the statuses go in, since the copied array
  // has 5 entries and must match its shape.
  clpcAddColumns(other.get(), 1, lower, upper, cost, starts, rows, values);
  clpcCopyinStatus(other.get(), statuses.data());
  EXPECT_EQ(clpcDual(other.get(), 0), 0);
  // The copied statuses describe an optimal basis of the same problem, so the dual simplex has
  // nothing left to do. A count above 0 would mean that the basis wasn't taken over.
  EXPECT_EQ(clpcNumberIterations(other.get()), 0);

  const int third[] = {2};
  // Index 2 is z, so the model is back to x and y before it is shrunk.
  clpcDeleteColumns(lp.get(), 1, third);
  EXPECT_EQ(clpcNumberColumns(lp.get()), 2);
  // Keeps one row and both columns. The second row is dropped, which frees x to go up to 4.
  clpcResize(lp.get(), 1, 2);
  EXPECT_EQ(clpcNumberRows(lp.get()), 1);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);  // x + 2y <= 4 alone: x = 4
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -4.0, kTol);

  // The quadratic part comes in the same start and index layout: column 0 owns entry 0 and column
  // 1 owns entry 1, giving a diagonal with 2.0 in both places.
  const int qStarts[] = {0, 1, 2}, qColumns[] = {0, 1};
  const double qValues[] = {2.0, 2.0};
  clpcLoadQuadraticObjective(lp.get(), 2, qStarts, qColumns, qValues);
  // Loading the quadratic part must leave the linear costs alone, so x still has cost -1.
  EXPECT_EQ(clpcObjective(lp.get())[0], -1.0);
}

TEST(ClpForwards, ModelFilesRoundTrip) {
  const zvtest::ScratchDir dir;
  const std::string mps = dir.path("afiro.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/netlib/afiro.mps.gz", mps));
  Handle read(clpcNewModel());
  clpcSetLogLevel(read.get(), 0);
  ASSERT_EQ(clpcReadMps(read.get(), mps.c_str(), 1, 0), 0);
  EXPECT_EQ(clpcNumberRows(read.get()), 27);
  EXPECT_EQ(clpcNumberColumns(read.get()), 32);
  // The failed read happens before the save on purpose of the order: the model read earlier must
  // survive it, because the 27 rows and the optimum checked after the restore come from this
  // handle.
  EXPECT_NE(clpcReadMps(read.get(), dir.path("missing.mps").c_str(), 1, 0), 0);

  const std::string saved = dir.path("afiro.clp");
  ASSERT_EQ(clpcSaveModel(read.get(), saved.c_str()), 0);
  Handle restored(clpcNewModel());
  clpcSetLogLevel(restored.get(), 0);
  ASSERT_EQ(clpcRestoreModel(restored.get(), saved.c_str()), 0);
  EXPECT_EQ(clpcNumberRows(restored.get()), 27);
  EXPECT_EQ(clpcInitialDualSolve(restored.get()), 0);
  // The optimal value of afiro. Reaching it from the restored handle shows that costs, bounds and
  // matrix went through the file, which the row count alone wouldn't show.
  EXPECT_NEAR(clpcObjectiveValue(restored.get()), -464.7531429, 1e-6);
  EXPECT_NE(clpcRestoreModel(restored.get(), dir.path("missing.clp").c_str()), 0);
}

TEST(ClpForwards, SolveOptionsRecord) {
  ClpSolve *options = clpcSolveOptionsNew();
  ASSERT_NE(options, nullptr);
  // Readers and setters are listed in the same order, so index k in both tables stands for the
  // same switch and for bit k of the word.
  int (*const reads[])(const ClpSolve *) = {
      clpcSolveOptionsSwitch0, clpcSolveOptionsSwitch1, clpcSolveOptionsSwitch2, clpcSolveOptionsSwitch3,
      clpcSolveOptionsSwitch4, clpcSolveOptionsSwitch5, clpcSolveOptionsSwitch6, clpcSolveOptionsSwitch7,
      clpcSolveOptionsSwitch8, clpcSolveOptionsSwitch9};
  void (*const sets[])(ClpSolve *, int) = {
      clpcSolveOptionsSetSwitch0, clpcSolveOptionsSetSwitch1, clpcSolveOptionsSetSwitch2,
      clpcSolveOptionsSetSwitch3, clpcSolveOptionsSetSwitch4, clpcSolveOptionsSetSwitch5,
      clpcSolveOptionsSetSwitch6, clpcSolveOptionsSetSwitch7, clpcSolveOptionsSetSwitch8,
      clpcSolveOptionsSetSwitch9};
  // Each switch reads and sets its own bit of the word, a set bit meaning off.
  const int word = clpcSolveOptionsPresolveActions(options);
  for (int k = 0; k < 10; ++k) {
    // A clear bit means the switch is on. If the word were 8, bit 3 would be set, so switch 3
    // would read 0 and the others 1.
    const int on = (word >> k & 1) == 0 ? 1 : 0;
    EXPECT_EQ(reads[k](options), on) << k;
    sets[k](options, 1 - on);
    EXPECT_EQ(reads[k](options), 1 - on) << k;
    // Exactly one bit may differ from the starting word. For k = 3 that is word ^ 8; a setter that
    // touched a neighbouring bit would fail here.
    EXPECT_EQ(clpcSolveOptionsPresolveActions(options), word ^ (1 << k)) << k;
    // Puts the bit back, so that the next round can again compare with the untouched word.
    sets[k](options, on);
    EXPECT_EQ(clpcSolveOptionsPresolveActions(options), word) << k;
  }
  // The actions replace the low 16 bits of the word and keep the rest.
  options->setIndependentOption(1, 0x50000);
  // Only the low 16 bits of the argument count: 0x12345 gives 0x2345, its 0x10000 bit is dropped,
  // and the 0x50000 already in the word stays, which makes 0x52345.
  clpcSolveOptionsSetPresolveActions(options, 0x12345);
  EXPECT_EQ(options->independentOption(1), 0x52345);
  // The reader masks as well: it returns 0x2345 without the high part that is still stored.
  EXPECT_EQ(clpcSolveOptionsPresolveActions(options), 0x2345);

  clpcSolveOptionsSetSolveType(options, 3, -1);
  EXPECT_EQ(clpcSolveOptionsGetSolveType(options), 3);
  clpcSolveOptionsSetPresolveType(options, 2, 7);
  EXPECT_EQ(clpcSolveOptionsGetPresolveType(options), 2);
  EXPECT_EQ(clpcSolveOptionsGetPresolvePasses(options), 7);
  // Option 1 carries two numbers, the value 4 and the extra 9, and each has its own reader.
  clpcSolveOptionsSetSpecialOption(options, 1, 4, 9);
  EXPECT_EQ(clpcSolveOptionsGetSpecialOption(options, 1), 4);
  EXPECT_EQ(clpcSolveOptionsGetExtraInfo(options, 1), 9);
  clpcSolveOptionsSetInfeasibleReturn(options, 1);
  EXPECT_EQ(clpcSolveOptionsInfeasibleReturn(options), 1);
  clpcSolveOptionsSetSubstitution(options, 5);
  EXPECT_EQ(clpcSolveOptionsSubstitution(options), 5);
  clpcSolveOptionsDelete(options);
}

}  // namespace
