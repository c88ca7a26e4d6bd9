// The CBF loader: handmade files and the exact model they build, read back
// through the getters and the term stores; its refusals and their messages.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <thread>
#include <vector>

#include "cbf_test_support.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "io/exp_cone_data.h"
#include "io/problem_readers.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using cbftest::Term;
// Feeds handmade CBF texts to loadCbfProblem and checks the resulting model, or, for a refused
// file, the message and the empty context. The fixture writes a text to a file, loads it into its
// context and keeps the path and the printed output for comparison. Cone members given as
// expressions become new variables tied by linear rows, and semidefinite matrices become products
// of factor variables, so the expected indices follow from the order in which these are appended.
// Later tests cover context state, allocation failure and parallel loads.
constexpr double INF = DBL_MAX;
const std::string kHead = "VER\n1\nOBJSENSE\nMIN\n";

class CbfLoad : public ::testing::Test {
 protected:
  // Loads into the fixture's one context, which is not renewed: a second call in a test meets the
  // state left by the first. Clearing out leaves just the text of the latest load.
  int load(const std::string &text) {
    path = cbftest::writeFile(text);
    out.clear();
    return loadCbfProblem(zc.get(), path.c_str());
  }
  std::string reading() const { return "Reading CBF file " + path + "\n"; }

  zvtest::ContextFixture zc;
  // Bound to zc, so it must be declared after it: members are built in this order and destroyed in
  // reverse.
  zvtest::OutputCapture out{zc.get()};
  std::string path;
};

// (t, 1, x - 2) in Q: the member that is only the constant 1 keeps it.
const std::string kSocWithConstant = kHead +
                                     "VAR\n2 1\nF 2\nCON\n3 1\nQ 3\n"
                                     "ACOORD\n2\n0 0 1\n2 1 1\nBCOORD\n2\n1 1\n2 -2\n";

TEST_F(CbfLoad, QuadraticConeOverRowsKeepsAConstantMember) {
  ASSERT_EQ(load(kSocWithConstant), 0) << out.text();
  EXPECT_EQ(out.text(), reading());
  const cbftest::ModelShape s = cbftest::modelShape(zc.get());
  // x0 = t, x1 = x, then y0, y1, y2 for the three members.
  EXPECT_EQ(s.varLo, (std::vector<double>{-INF, -INF, 0, 1, -INF}));
  // y1 is fixed by the bounds 1 and 1 and needs no linking row. y0 >= 0 selects the right half of
  // the cone, which the squared row alone cannot tell from its mirror image.
  EXPECT_EQ(s.varUp, (std::vector<double>{INF, INF, INF, 1, INF}));
  EXPECT_EQ(s.varTypes, (std::vector<int>(5, 0)));
  // Rows t - y0 = 0 and x - y2 = 2, then the cone row.
  EXPECT_EQ(s.conLo, (std::vector<double>{0, 2, -INF}));
  EXPECT_EQ(s.conUp, (std::vector<double>{0, 2, 0}));
  // A term is row, first variable, second variable, coefficient. A second variable of -1 marks a
  // linear term; in later tests row -1 is the objective. Row 2 reads -y0^2 + y1^2 + y2^2 <= 0.
  const std::vector<Term> terms{{0, 0, -1, 1},  {0, 2, -1, -1}, {1, 1, -1, 1},
                                {1, 4, -1, -1}, {2, 2, 2, -1},  {2, 3, 3, 1}, {2, 4, 4, 1}};
  EXPECT_EQ(cbftest::modelTerms(zc.get()), terms);
}

// The cones sit directly on variables here, so no member variables are added and the model keeps
// the file's 14.
const std::string kBlocks =
    "VER\n1\nOBJSENSE\nMAX\n"
    "VAR\n14 5\nL+ 3\nL= 1\nQR 4\nEXP 3\nEXP* 3\n"
    "INT\n2\n1\n3\n"
    "CON\n4 3\nL+ 2\nL- 1\nL= 1\n"
    "ACOORD\n3\n0 0 1\n0 1 1\n2 2 1\n"
    "BCOORD\n3\n0 -4\n2 3\n3 5\n"
    "OBJACOORD\n1\n0 2.5\nOBJBCOORD\n7\n";

TEST_F(CbfLoad, VariableConesRowBoundsAndIntegers) {
  ASSERT_EQ(load(kBlocks), 0) << out.text();
  const cbftest::ModelShape s = cbftest::modelShape(zc.get());
  // L+ x0..x2, L= x3 (integer there: binary, still fixed at 0), QR x4..x7,
  // EXP x8..x10, EXP* x11..x13.
  EXPECT_EQ(s.varLo, (std::vector<double>{0, 0, 0, 0, 0, 0, -INF, -INF, 0, 0, -INF, 0, -INF, -INF}));
  // QR needs x4, x5 >= 0. EXP takes its first two variables non-negative; EXP* takes its first
  // non-negative and its third non-positive.
  EXPECT_EQ(s.varUp, (std::vector<double>{INF, INF, INF, 0, INF, INF, INF, INF, INF, INF, INF, INF, INF, 0}));
  EXPECT_EQ(s.varTypes, (std::vector<int>{0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Row 1 holds nothing and is dropped; row 3 holds only the constant 5 and
  // stays as 0 = -5, which no point satisfies. Then the QR, EXP, EXP* rows.
  EXPECT_EQ(s.conLo, (std::vector<double>{4, -INF, -5, -INF, -INF, -INF}));
  // File row 0 is x0 + x1 - 4 >= 0 and gets the lower bound 4; file row 2 is x2 + 3 <= 0 and gets
  // the upper bound -3. The cone rows have the form g(x) <= 0.
  EXPECT_EQ(s.conUp, (std::vector<double>{INF, -3, -5, 0, 0, 0}));
  // Row 3 is the QR cone, -2 x4 x5 + x6^2 + x7^2 <= 0. Rows 4 and 5 store no terms, since the
  // callback supplies them.
  const std::vector<Term> terms{{-1, 0, -1, 2.5}, {0, 0, -1, 1}, {0, 1, -1, 1}, {1, 2, -1, 1},
                                {3, 4, 5, -2},    {3, 6, 6, 1},  {3, 7, 7, 1}};
  EXPECT_EQ(cbftest::modelTerms(zc.get()), terms);
  int goal = -1;
  EXPECT_EQ(ZV_get_obj_goal(zc.get(), &goal), 0);
  EXPECT_EQ(goal, 1);
  EXPECT_EQ(*zc->model->cste, 7.0);

  const ExpConeData *cones = zc->model->cbfExpCones;
  ASSERT_NE(cones, nullptr);
  ASSERT_EQ(cones->count, 2);
  // Rows are counted in the built model: three kept file rows and the QR row come first, so the
  // dropped row leaves no gap.
  EXPECT_EQ((std::vector<int>(cones->cons, cones->cons + 2)), (std::vector<int>{4, 5}));
  EXPECT_EQ((std::vector<int>(cones->firstVars, cones->firstVars + 2)), (std::vector<int>{8, 11}));
  EXPECT_EQ((std::vector<int>(cones->dualFlags, cones->dualFlags + 2)), (std::vector<int>{0, 1}));
  ASSERT_EQ(zc->model->nCallbacks, 1);
  const EvalCallback *cb = zc->model->callbacks[0];
  EXPECT_EQ(cb->bEvalObj, 0);
  EXPECT_EQ((std::vector<int>(cb->indexCons, cb->indexCons + cb->nC)), (std::vector<int>{4, 5}));
  // Three gradient entries for each of the two cones; the Hessian count is the same because the
  // first variable enters linearly.
  EXPECT_EQ(cb->nCJacNnz, 6);
  EXPECT_EQ(cb->nHessNnz, 6);
}

// One PSD variable of order 2 (factor V at 1..4) and PSD constraints of
// orders 2 and 1 (factors W0 at 5..8, W1 at 9); V[t][k] = 1 + 2t + k.
const std::string kPsd = kHead +
                         "VAR\n1 1\nF 1\nPSDVAR\n1\n2\nPSDCON\n2\n2\n1\n"
                         "CON\n1 1\nL= 1\nACOORD\n1\n0 0 1\nBCOORD\n1\n0 -1\nFCOORD\n1\n0 0 1 0 3\n"
                         "OBJFCOORD\n2\n0 1 0 2\n0 1 1 5\n"
                         "HCOORD\n2\n0 0 0 1 6\n1 0 0 0 9\n"  // (0, 1) stands for (1, 0)
                         "DCOORD\n2\n0 1 1 7\n0 0 1 8\n";

TEST_F(CbfLoad, SemidefiniteParts) {
  ASSERT_EQ(load(kPsd), 0) << out.text();
  const cbftest::ModelShape s = cbftest::modelShape(zc.get());
  // 1 + 4 + 4 + 1 variables, all free: a matrix with entries summing V[t][k] V[t][l] over t is
  // positive semidefinite for any V, so the factors need no bounds.
  EXPECT_EQ(s.varLo, std::vector<double>(10, -INF));
  EXPECT_EQ(s.varUp, std::vector<double>(10, INF));
  // The file row, then rows (0,0), (1,0), (1,1) of constraint 0 and (0,0) of 1.
  EXPECT_EQ(s.conLo, (std::vector<double>{1, 0, -8, -7, 0}));
  // Equalities. The DCOORD constants change sign on their way to the right-hand side: 8 at (1,0)
  // and 7 at (1,1) become -8 and -7.
  EXPECT_EQ(s.conUp, s.conLo);
  // An off-diagonal FCOORD entry stands for both symmetric positions and is doubled: 3 becomes 6
  // in row 0. The HCOORD entry 6 stays 6, because its row describes a single matrix element.
  const std::vector<Term> terms{
      {-1, 1, 2, 4}, {-1, 2, 2, 5}, {-1, 3, 4, 4}, {-1, 4, 4, 5},  // 2 * 2 V[t][1] V[t][0], 5 V[t][1]^2
      {0, 0, -1, 1}, {0, 1, 2, 6},  {0, 3, 4, 6},                  // x0 + 2 * 3 V[t][1] V[t][0]
      {1, 5, 5, -1}, {1, 7, 7, -1},                                // -W0[t][0]^2
      {2, 0, -1, 6}, {2, 5, 6, -1}, {2, 7, 8, -1},                 // 6 x0 - W0[t][1] W0[t][0]
      {3, 6, 6, -1}, {3, 8, 8, -1},                                // -W0[t][1]^2
      {4, 0, -1, 9}, {4, 9, 9, -1}};                               // 9 x0 - W1[0][0]^2
  EXPECT_EQ(cbftest::modelTerms(zc.get()), terms);
  // The cone data exists even without exponential cones, with count 0; no callback is added then.
  ASSERT_NE(zc->model->cbfExpCones, nullptr);
  EXPECT_EQ(zc->model->cbfExpCones->count, 0);
  EXPECT_EQ(zc->model->nCallbacks, 0);
}

// Members without terms stand for their constant, 0 without one.
TEST_F(CbfLoad, EmptyConeMembersAreFixed) {
  const std::string text = kHead +
                           "VAR\n1 1\nF 1\nCON\n6 2\nQ 3\nEXP 3\n"
                           "ACOORD\n3\n0 0 1\n2 0 1\n3 0 1\nBCOORD\n1\n5 -5\n";
  ASSERT_EQ(load(text), 0) << out.text();
  const cbftest::ModelShape s = cbftest::modelShape(zc.get());
  // The Q members are variables 1 to 3, the EXP members 4 to 6. Variables 2 and 5 are fixed at 0,
  // variable 6 at its constant -5.
  EXPECT_EQ(s.varLo, (std::vector<double>{-INF, 0, 0, -INF, 0, 0, -5}));
  EXPECT_EQ(s.varUp, (std::vector<double>{INF, INF, 0, INF, INF, 0, -5}));
  // Six members but three linking rows, because fixed members get none; the two cone rows follow.
  EXPECT_EQ(s.conLo, (std::vector<double>{0, 0, 0, -INF, -INF}));
  const std::vector<Term> terms{{0, 0, -1, 1}, {0, 1, -1, -1}, {1, 0, -1, 1}, {1, 3, -1, -1},
                                {2, 0, -1, 1}, {2, 4, -1, -1}, {3, 1, 1, -1}, {3, 2, 2, 1}, {3, 3, 3, 1}};
  EXPECT_EQ(cbftest::modelTerms(zc.get()), terms);
}

TEST_F(CbfLoad, RefusedFilesBuildNothing) {
  struct Case {
    const char *what;
    std::string text;
    std::string message;  // after the "Reading" line; the path is appended where it ends in ": "
  };
  // The limit is 2^26. A PSD constraint of order n has n(n+1)/2 rows of n factor terms: order 512
  // gives 131328 * 512 = 67239936, just above the limit, though its 512 * 512 variables are far
  // below. Order 2000000000 squares to 4e18, which fits 64 bits but not 32.
  const Case cases[] = {
      {"free constraint block", kHead + "VAR\n1 1\nF 1\nCON\n1 1\nF 1\n",
       "Constraints with no upper or lower bounds!\n"},
      {"first Q member without entries", kHead + "VAR\n1 1\nF 1\nCON\n2 1\nQ 2\nACOORD\n1\n1 0 1\n",
       "Error: Undefined expression for 0-th scalar constraint.\n"},
      {"second QR member without entries", kHead + "VAR\n1 1\nF 1\nCON\n3 1\nQR 3\nACOORD\n2\n0 0 1\n2 0 1\n",
       "Error: Undefined expression for 1-th scalar constraint.\n"},
      {"third Q member after an L block",
       kHead + "VAR\n1 1\nF 1\nCON\n4 2\nL+ 1\nQ 3\nACOORD\n3\n0 0 1\n1 0 1\n2 0 1\n",
       "Error: Undefined expression for 3-th scalar constraint.\n"},
      {"variables beyond the limit", kHead + "VAR\n3000000000 1\nF 3000000000\n",
       "ERROR: CBF file %s needs 3000000000 variables, most of them for section VAR; the limit is 67108864.\n"},
      {"PSD factor beyond the limit", kHead + "PSDVAR\n1\n50000\n",
       "ERROR: CBF file %s needs 2500000000 variables, most of them for section PSDVAR; the limit is 67108864.\n"},
      {"factor terms of a PSD constraint of order 800", kHead + "PSDCON\n1\n800\n",
       "ERROR: CBF file %s needs 256320000 quadratic terms of constraints, most of them for section PSDCON; the "
       "limit is 67108864.\n"},
      {"factor terms of a PSD constraint of order 512", kHead + "PSDCON\n1\n512\n",
       "ERROR: CBF file %s needs 67239936 quadratic terms of constraints, most of them for section PSDCON; the "
       "limit is 67108864.\n"},
      {"one term per factor row for every FCOORD entry", kHead + "PSDVAR\n1\n8000\nCON\n1 1\nL= 1\nFCOORD\n9000\n" + [] {
         // The factor of order 8000 has 64000000 variables and stays under the limit; the 9000
         // repeated entries, counted with 8000 terms each, give the 72000000 that is refused.
         std::string lines;
         for (int k = 0; k < 9000; ++k) lines += "0 0 0 0 1\n";
         return lines;
       }(),
       "ERROR: CBF file %s needs 72000000 quadratic terms of constraints, most of them for section FCOORD; the "
       "limit is 67108864.\n"},
      {"an order whose products need 64 bits", kHead + "PSDCON\n1\n2000000000\n",
       "ERROR: CBF file %s needs 4000000000000000000 variables, most of them for section PSDCON; the limit is "
       "67108864.\n"},
      {"syntax error", "VER\n7\n", "Failed to read file: %s\n"},
  };
  for (const Case &c : cases) {
    // A new context for each case, so that the checks on app_n and cbfExpCones see what this load
    // left.
    zvtest::ContextFixture fresh;
    zvtest::OutputCapture capture(fresh.get());
    const std::string file = cbftest::writeFile(c.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadCbfProblem(fresh.get(), file.c_str()), -1) << c.what;
    testing::internal::GetCapturedStdout();
    std::string message = c.message;
    if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, file);
    EXPECT_EQ(capture.text(), "Reading CBF file " + file + "\n" + message) << c.what;
    EXPECT_EQ(fresh->app_n, 0) << c.what;
    EXPECT_EQ(fresh->model->cbfExpCones, nullptr) << c.what;
  }
}

// A PSD constraint of order 100 and its factor: 100 x 100 variables, 5050
// rows of 100 terms each.
TEST_F(CbfLoad, PsdConstraintOfAFewHundredLoads) {
  ASSERT_EQ(load(kHead + "PSDCON\n1\n100\n"), 0);
  EXPECT_EQ(zc->app_n, 10000);
  EXPECT_EQ(zc->app_m, 5050);
  EXPECT_EQ(cbftest::modelTerms(zc.get()).size(), 505000u);
}

TEST_F(CbfLoad, ContextChecks) {
  EXPECT_EQ(loadCbfProblem(nullptr, "x.cbf"), -1);
  // A context of the older interface has no model: refused before any file is read.
  for (const std::string &file : std::vector<std::string>{"/nonexistent/model.cbf", cbftest::writeFile(kSocWithConstant)}) {
    ZV_context *older = ZVL_new();
    {
      zvtest::OutputCapture olderOut(older);
      EXPECT_EQ(ZV_read_problem(older, file.c_str(), nullptr), -1) << file;
      EXPECT_EQ(olderOut.text(), "ERROR: ZV_new*() must be called before calling ZV_read_problem().\n");
    }
    EXPECT_EQ(older->app_n, 0);
    // The refusal must also leave the context's mutex released, or a later call that locks it
    // would block.
    EXPECT_TRUE(zvtest::contextMutexIsFree(older));
    ZVL_free(&older);
  }
  // A file that cannot be opened: no reader message.
  testing::internal::CaptureStdout();
  EXPECT_EQ(loadCbfProblem(zc.get(), "/nonexistent/model.cbf"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(out.text(), "Reading CBF file /nonexistent/model.cbf\nFailed to read file: /nonexistent/model.cbf\n");
  // A second load into a context whose first load built nothing.
  ASSERT_EQ(load(kHead), 0);
  // A header alone loads successfully, so this refusal comes from the earlier load and not from
  // the text.
  EXPECT_EQ(load(kHead), -1);
  EXPECT_EQ(out.text(), reading() +
                            "ERROR: a CBF file was already loaded into the zc, please call ZV_new before loading a "
                            "new CBF file.\n");
  // A model that is not empty.
  zvtest::ContextFixture other;
  zvtest::OutputCapture otherOut(other.get());
  ASSERT_EQ(ZV_add_var(other.get(), nullptr), 0);
  // path still names a file with the text that loaded above, so it is the variable in other that
  // gets the call refused, here before the Reading line is printed.
  EXPECT_EQ(loadCbfProblem(other.get(), path.c_str()), -1);
  EXPECT_EQ(otherOut.text(), "ERROR: Problem zc should be empty\n");
}

TEST_F(CbfLoad, DebugReportsTheCounts) {
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, 1), 0);
  ASSERT_EQ(load(kPsd), 0);
  // The 9 PSD variables are 4 for V, 4 for W0 and 1 for W1; the scalar one makes n = 10. m = 5 is
  // the file row plus 3 + 1 PSD rows.
  EXPECT_EQ(out.text(), reading() +
                            "Number of scalar variables in original problem = 1\n"
                            "Number of variables from conic constraints = 0\n"
                            "Number of original PSD matrix variables = 1\n"
                            "Number of original scalar PSD variables = 4\n"
                            "Number of scalar PSD variables including PSD constraints = 9\n"
                            "Number of original scalar constraints = 1\n"
                            "Number of second order cone constraints = 0\n"
                            "Number of rotated cone constraints (excluding the ones from affine expressions) = 0\n"
                            "Number of exponential cone constraints = 0\n"
                            "Number of original PSD matrix constraints = 2\n"
                            "Number of scalarized PSD constraints = 4\n"
                            "Number of non-zero coefficients in original linear constraints = 1\n"
                            "n, m = 10, 5\n");
  zvtest::ContextFixture other;
  zvtest::OutputCapture otherOut(other.get());
  ASSERT_EQ(ZV_set_int_param(other.get(), ZV_PARAM_DEBUG, 1), 0);
  ASSERT_EQ(loadCbfProblem(other.get(), cbftest::writeFile(kBlocks).c_str()), 0);
  // The QR block counts as second order and as rotated. m = 7 is 4 file rows plus 3 cone rows: it
  // includes the empty row that the built model, with its 6 rows, drops.
  for (const char *line : {"Number of second order cone constraints = 1\n",
                           "Number of rotated cone constraints (excluding the ones from affine expressions) = 1\n",
                           "Number of exponential cone constraints = 2\n", "n, m = 14, 7\n"}) {
    EXPECT_NE(otherOut.text().find(line), std::string::npos) << line;
  }
}

// A builder that refuses its call fails the load.
TEST_F(CbfLoad, BuilderRefusalFailsTheLoad) {
  EXPECT_NE(ZV_set_obj_goal(zc.get(), 7), 0);  // leaves the sticky error
  // kBlocks loads in other tests, so the failure here stems from the error set above.
  EXPECT_EQ(load(kBlocks), -1);
  EXPECT_EQ(zc->app_n, 0);
}

TEST_F(CbfLoad, OutOfMemoryFailsTheLoadCleanly) {
  const std::string file = cbftest::writeFile(kBlocks);
  int rc = -1;
  // Raises the allocation budget by one until the load succeeds, so that failures strike at
  // successive points of the load.
  for (long allowed = 0; rc != 0; ++allowed) {
    // Ends the loop if no budget suffices; the bound must grow if a load comes to need that many
    // allocations.
    ASSERT_LT(allowed, 400);
    zvtest::ContextFixture fresh;
    zvtest::OutputCapture capture(fresh.get());
    testing::internal::CaptureStdout();
    {
      // Covers the load alone: creating and freeing the context and the checks run with normal
      // allocation.
      zvtest::ForcedAllocationFailure fail(allowed);
      rc = loadCbfProblem(fresh.get(), file.c_str());
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rc == 0 || rc == -1) << allowed;
    EXPECT_TRUE(zvtest::contextMutexIsFree(fresh.get())) << allowed;
  }
}

TEST_F(CbfLoad, ReachedThroughReadProblem) {
  const std::string file = cbftest::writeFile(kSocWithConstant);
  EXPECT_EQ(ZV_read_problem(zc.get(), file.c_str(), nullptr), 0);
  EXPECT_EQ(zc->app_n, 5);
}

// Loads in two threads at once, each into its own context.
TEST(CbfLoadThreads, ConcurrentLoadsAreIndependent) {
  const std::string files[2] = {cbftest::writeFile(kBlocks), cbftest::writeFile(kPsd)};
  const int expectedVars[2] = {14, 10};
  int failures[2] = {0, 0};
  auto work = [&](int which) {
    for (int round = 0; round < 20; ++round) {
      ZV_context *zc = nullptr;
      ZV_new(&zc);
      ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0);
      // Each thread writes its own element and the main thread reads them after both joins, so no
      // lock is needed. Counting here keeps the gtest checks in the main thread.
      if (loadCbfProblem(zc, files[which].c_str()) != 0 || zc->app_n != expectedVars[which]) ++failures[which];
      ZV_free(&zc);
    }
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
}

}  // namespace
