/*
 * Loads whole linear, quadratic and quadratically constrained programs with one call each and
 * checks that they read back as the input arrays describe. Bounds are read straight after the
 * load, whereas values and derivatives need a finalisation first and are then evaluated at one
 * fixed point. Further tests cover refused loads, errors raised by the building steps inside a
 * loader, and failing allocations. The last two tests check which file reader ZV_read_problem
 * picks, judged by the message that reader prints.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/structure_eval.h"
#include "support/test_support.h"

namespace {

using zvtest::evalStructure;
using zvtest::finalizeAsSolve;
using zvtest::quadraticHessian;

// min x0 - 2 x2 (+ quadratic terms)  s.t.  x0 + 2 x1 <= 4,  3 x0 (+ quadratic terms) <= 6.
struct Program {
  // Dense, one coefficient per variable, so the 0.0 of x1 is passed on as well.
  std::vector<double> lobj{1.0, 0.0, -2.0};
  std::vector<double> xLo{0.0, -1.0, 2.0};
  std::vector<double> cUp{4.0, 6.0};
  // Constraint terms are triplets: entry k adds jCoefs[k] times variable jVars[k] to constraint
  // jCons[k].
  std::vector<int> jCons{0, 0, 1, 1};
  std::vector<int> jVars{0, 1, 0, 2};
  std::vector<double> jCoefs{1.0, 2.0, 3.0, 0.0};  // the zero term is dropped
  // 2 x0^2 + 1.5 x1 x2 + 4 x1 (a negative second index is a linear term).
  std::vector<int> hVars1{0, 2, 1};
  // The second term is given as the pair (2, 1), larger index first, so the order within a pair
  // must not matter.
  std::vector<int> hVars2{0, 1, -1};
  std::vector<double> hCoefs{2.0, 1.5, 4.0};
  // Constraint 1 gets 3 x1^2 - x0 x2.
  std::vector<int> qCons{1, 1};
  std::vector<int> qVars1{1, 0};
  std::vector<int> qVars2{1, 2};
  std::vector<double> qCoefs{3.0, -1.0};

  // The two nullptr bound arrays are the variables' upper and the constraints' lower bounds;
  // expectBoundsAsGiven expects them to read back as DBL_MAX and -DBL_MAX.
  int loadLp(ZV_context *zc) {
    return ZV_load_lp(zc, 3, lobj.data(), xLo.data(), nullptr, 2, nullptr, cUp.data(), 4, jCons.data(),
                      jVars.data(), jCoefs.data());
  }
  // The caller picks how many Hessian terms count: 3 uses the whole list, 0 leaves the arrays
  // non-null but without terms.
  int loadQp(ZV_context *zc, int64_t nnzH) {
    return ZV_load_qp(zc, 3, lobj.data(), xLo.data(), nullptr, 2, nullptr, cUp.data(), 4, jCons.data(),
                      jVars.data(), jCoefs.data(), nnzH, hVars1.data(), hVars2.data(), hCoefs.data());
  }
  int loadQcqp(ZV_context *zc) {
    return ZV_load_qcqp(zc, 3, lobj.data(), xLo.data(), nullptr, 2, nullptr, cUp.data(), 4, jCons.data(),
                        jVars.data(), jCoefs.data(), 3, hVars1.data(), hVars2.data(), hCoefs.data(), 2,
                        qCons.data(), qVars1.data(), qVars2.data(), qCoefs.data());
  }
};

// These values and the small coefficients are exact in binary, which lets the tests compare many
// results with EXPECT_EQ. At this point c0 is 1.5 - 4 = -2.5.
const std::vector<double> kX{1.5, -2.0, 3.0};

// Works before finalisation, as the bounds are stored by the load itself. It returns void because
// ASSERT needs that; a failure here ends only this helper, not the calling test.
void expectBoundsAsGiven(ZV_context *zc) {
  double xLo[3], xUp[3], cLo[2], cUp[2];
  ASSERT_EQ(ZV_get_var_lobnds_all(zc, xLo), 0);
  ASSERT_EQ(ZV_get_var_upbnds_all(zc, xUp), 0);
  ASSERT_EQ(ZV_get_con_lobnds_all(zc, cLo), 0);
  ASSERT_EQ(ZV_get_con_upbnds_all(zc, cUp), 0);
  EXPECT_EQ(std::vector<double>(xLo, xLo + 3), (std::vector<double>{0.0, -1.0, 2.0}));
  EXPECT_EQ(std::vector<double>(xUp, xUp + 3), std::vector<double>(3, DBL_MAX));
  EXPECT_EQ(std::vector<double>(cLo, cLo + 2), std::vector<double>(2, -DBL_MAX));
  EXPECT_EQ(std::vector<double>(cUp, cUp + 2), (std::vector<double>{4.0, 6.0}));
  // Starts at -1 so that reading 0 proves the call wrote it.
  int goal = -1;
  ASSERT_EQ(ZV_get_obj_goal(zc, &goal), 0);
  EXPECT_EQ(goal, 0);
}

// Returns a value, so it can only use EXPECT. The -9 fill makes a slot that was not written show
// up in the caller's comparison. The model must have exactly two constraints.
std::vector<int> conTypes(ZV_context *zc) {
  int types[2] = {-9, -9};
  EXPECT_EQ(ZV_get_con_types_all(zc, types), 0);
  return {types[0], types[1]};
}

TEST(ModelLoaders, LpReadsBackAsGiven) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  Program p;
  ASSERT_EQ(p.loadLp(zc.get()), 0);
  EXPECT_EQ(out.text(), "");
  expectBoundsAsGiven(zc.get());
  EXPECT_EQ(zc->model->linear->nObjTerms, 3);  // the zero coefficient is a term too
  // The evaluation and the constraint types below are read from the finalised model, so this has
  // to come first.
  finalizeAsSolve(zc.get());
  EXPECT_EQ(zc->objType, 1);
  EXPECT_EQ(conTypes(zc.get()), (std::vector<int>{1, 1}));
  const zvtest::StructureValues v = evalStructure(zc.get(), kX);
  const double x0 = kX[0], x1 = kX[1], x2 = kX[2];
  EXPECT_DOUBLE_EQ(v.f, x0 - 2 * x2);
  EXPECT_EQ(v.c, (std::vector<double>{x0 + 2 * x1, 3 * x0}));
  EXPECT_EQ(v.grad, (std::vector<double>{1, 0, -2}));
  // A dense 2 by 3 matrix, row by row, with 0 where no entry exists. The count of 3 that follows
  // shows that the zero coefficient of (1, 2) left no Jacobian entry.
  EXPECT_EQ(v.jac, (std::vector<double>{1, 2, 0, 3, 0, 0}));
  EXPECT_EQ(zc->app_nnzJ, 3);
}

TEST(ModelLoaders, QpAndQcqpReadBackAsGiven) {
  const double x0 = kX[0], x1 = kX[1], x2 = kX[2];
  const double fLinear = x0 - 2 * x2;
  // At kX this is 4.5 - 9 - 8 = -12.5; with the linear part of -4.5 the objective is -17.
  const double fQuad = 2 * x0 * x0 + 1.5 * x1 * x2 + 4 * x1;
  {
    zvtest::ContextFixture zc;
    Program p;
    ASSERT_EQ(p.loadQp(zc.get(), 3), 0);
    expectBoundsAsGiven(zc.get());
    finalizeAsSolve(zc.get());
    EXPECT_EQ(zc->objType, 2);
    EXPECT_DOUBLE_EQ(evalStructure(zc.get(), kX).f, fLinear + fQuad);
    // Multipliers are zero and the objective is included. 2 x0^2 gives 4 on the diagonal, 1.5 x1
    // x2 appears on both sides of it, and the linear 4 x1 leaves no trace.
    EXPECT_EQ(quadraticHessian(zc.get(), {0, 0}, true), (std::vector<double>{4, 0, 0, 0, 0, 1.5, 0, 1.5, 0}));
  }
  {
    zvtest::ContextFixture zc;
    Program p;
    ASSERT_EQ(p.loadQcqp(zc.get()), 0);
    expectBoundsAsGiven(zc.get());
    finalizeAsSolve(zc.get());
    // Only constraint 1 received quadratic terms, so constraint 0 keeps type 1.
    EXPECT_EQ(conTypes(zc.get()), (std::vector<int>{1, 2}));
    const zvtest::StructureValues v = evalStructure(zc.get(), kX);
    EXPECT_DOUBLE_EQ(v.f, fLinear + fQuad);
    EXPECT_DOUBLE_EQ(v.c[0], x0 + 2 * x1);
    // 4.5 + 12 - 4.5 = 12. Its derivative in x2 comes from the quadratic term alone, as the linear
    // coefficient there is zero.
    EXPECT_DOUBLE_EQ(v.c[1], 3 * x0 + 3 * x1 * x1 - x0 * x2);
    EXPECT_DOUBLE_EQ(v.jacAt(1, 0), 3 - x2);
    EXPECT_DOUBLE_EQ(v.jacAt(1, 1), 6 * x1);
    EXPECT_DOUBLE_EQ(v.jacAt(1, 2), -x0);
    // With the objective left out and multiplier 2 on constraint 1, 3 x1^2 gives 2 * 6 = 12 and
    // -x0 x2 gives -2 at both (0, 2) and (2, 0).
    EXPECT_EQ(quadraticHessian(zc.get(), {0, 2}, false), (std::vector<double>{0, 0, -2, 0, 12, 0, -2, 0, 0}));
  }
}

TEST(ModelLoaders, QpWithoutQuadraticTermsEqualsTheLp) {
  zvtest::ContextFixture qp;
  zvtest::ContextFixture lp;
  Program p;
  ASSERT_EQ(p.loadQp(qp.get(), 0), 0);
  ASSERT_EQ(p.loadLp(lp.get()), 0);
  finalizeAsSolve(qp.get());
  finalizeAsSolve(lp.get());
  EXPECT_EQ(qp->objType, lp->objType);
  EXPECT_EQ(qp->app_nnzH, 0);
  const zvtest::StructureValues a = evalStructure(qp.get(), kX);
  const zvtest::StructureValues b = evalStructure(lp.get(), kX);
  // Exact comparison is intended: with no quadratic terms both models should run the same linear
  // arithmetic.
  EXPECT_EQ(a.f, b.f);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.jac, b.jac);
}

TEST(ModelLoaders, BoundConstrainedLpWithZeroObjective) {
  zvtest::ContextFixture zc;
  const double lobj[2] = {0.0, 0.0};
  const double xUp[2] = {1.0, 2.0};
  // With no constraints and no terms, the constraint arrays may be NULL, and so may the lower
  // bounds.
  ASSERT_EQ(ZV_load_lp(zc.get(), 2, lobj, nullptr, xUp, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(zc->app_m, 0);
  EXPECT_EQ(zc->app_xUpBnds[1], 2.0);
  finalizeAsSolve(zc.get());
  // An objective whose coefficients are all zero still counts as linear.
  EXPECT_EQ(zc->objType, 1);
}

TEST(ModelLoaders, SecondLoadIsRefusedWithoutStickyError) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  Program p;
  // One variable is enough to make the model no longer new.
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  EXPECT_EQ(p.loadQcqp(zc.get()), -515);
  EXPECT_EQ(out.text(),
            "ERROR: The function ZV_load_qcqp() can only be called on a newly created model.\n"
            "       This model already has variables or constraints.\n");
  // A refusal leaves the context usable: no error is recorded, the variable count is unchanged and
  // the bound setter below still works.
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->returnCode, 0);
  EXPECT_EQ(zc->app_n, 1);
  EXPECT_EQ(ZV_set_var_lobnd(zc.get(), 0, 1.0), 0);
  // Also once a first load succeeded.
  zvtest::ContextFixture loaded;
  ASSERT_EQ(p.loadLp(loaded.get()), 0);
  EXPECT_EQ(p.loadLp(loaded.get()), -515);
  EXPECT_EQ(loaded->stickyError, 0);
  EXPECT_EQ(loaded->app_n, 3);
}

TEST(ModelLoaders, MissingConstraintBoundsKeepTheVariables) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  Program p;
  // Two constraints with neither lower nor upper bounds. The variables are added before this is
  // noticed, so n is 3 afterwards while m stays 0. Unlike a refused load, this one sets the sticky
  // error, yet it prints nothing.
  EXPECT_EQ(ZV_load_lp(zc.get(), 3, p.lobj.data(), nullptr, nullptr, 2, nullptr, nullptr, 0, nullptr, nullptr,
                       nullptr),
            -507);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->returnCode, -507);
  EXPECT_EQ(zc->solveState, 5);
  EXPECT_EQ(zc->stickyError, 1);
  EXPECT_EQ(zc->app_n, 3);
  EXPECT_EQ(zc->app_m, 0);
}

TEST(ModelLoaders, BuilderErrorsStopTheLoad) {
  Program p;
  const double nan = std::nan("");
  const double badLo[3] = {0.0, nan, 0.0};
  const int badCons[1] = {2};
  const int vars[1] = {0};
  const double coef[1] = {1.0};
  // The messages name the inner building step that failed, such as ZV_add_vars, not the loader.
  // Only the last row is refused by the loader itself.
  const std::vector<zvtest::CallCase> cases = {
      {"NULL objective", [&](ZV_context *c) {
         return ZV_load_lp(c, 3, nullptr, nullptr, nullptr, 2, nullptr, p.cUp.data(), 0, nullptr, nullptr, nullptr);
       },
       -517, "ERROR: Parameter coefs passed to ZV_add_obj_linear_struct() is NULL.\n"},
      {"negative n", [&](ZV_context *c) {
         return ZV_load_lp(c, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
       },
       -526, "ERROR: ZV_add_vars given a bad problem size.\n"},
      {"undefined bound", [&](ZV_context *c) {
         return ZV_load_lp(c, 3, p.lobj.data(), badLo, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
       },
       -514, "ERROR: The lower bound specified for variable index 1 is undefined.\n"},
      {"constraint index", [&](ZV_context *c) {
         // The program has two constraints, so index 2 is the first one out of range.
         return ZV_load_lp(c, 3, p.lobj.data(), nullptr, nullptr, 2, p.cUp.data(), nullptr, 1, badCons, vars, coef);
       },
       -510,
       "ERROR: Constraint index 2 outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"negative term count", [&](ZV_context *c) {
         return ZV_load_lp(c, 3, p.lobj.data(), nullptr, nullptr, 2, p.cUp.data(), nullptr, -1, badCons, vars, coef);
       },
       -526, "ERROR: The number of nonzero elements passed to ZV_add_con_linear_struct() must be non-negative.\n"},
      {"NULL quadratic terms", [&](ZV_context *c) {
         return ZV_load_qp(c, 3, p.lobj.data(), nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                           2, vars, nullptr, coef);
       },
       -517, "ERROR: Parameter indexVars2 passed to ZV_add_obj_quadratic_struct() is NULL.\n"},
      {"after a solve", [&](ZV_context *c) {
         // Stands in for a finished solve. The model is still empty, so the change level alone
         // must cause the refusal.
         c->modelChangeLevel = -1;
         return p.loadLp(c);
       },
       -515,
       "ERROR: ZV_load_lp() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
  };
  // The setup adds nothing, because a loader refuses a model that already has variables.
  zvtest::expectBuilderErrors(cases, [](ZV_context *) {});
}

TEST(ModelLoaders, OlderContextAndBadPointer) {
  // A context from ZVL_new instead of ZV_new. Here the error is sticky, unlike that of a second
  // load.
  ZV_context *older = ZVL_new();
  ASSERT_NE(older, nullptr);
  {
    // The inner scope ends the capture before the context it is attached to is freed.
    zvtest::OutputCapture out(older);
    Program p;
    EXPECT_EQ(p.loadQp(older, 3), -515);
    EXPECT_EQ(out.text(), "ERROR: ZV_new*() must be called before calling ZV_load_qp().\n");
    EXPECT_EQ(older->stickyError, 1);
  }
  ZVL_free(&older);
  // Without a context there is no output to capture through it, so the message is taken from
  // stderr.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_load_lp(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr),
            -516);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal: ZV_load_lp() passed NULL for zorvan context pointer.\n");
}

TEST(ModelLoaders, OutOfMemoryReleasesTheMutex) {
  Program p;
  // The limits let the load fail at its very first allocation and at two later points.
  for (long allowed : {0L, 8L, 30L}) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    {
      // Limited to this block so that allocations work again when the checks run. The program is
      // built outside the loop for the same reason.
      zvtest::ForcedAllocationFailure fail(allowed);
      EXPECT_EQ(p.loadQcqp(zc.get()), -503) << allowed;
    }
    EXPECT_EQ(zc->returnCode, -503) << allowed;
    // The error path has to give the lock back, or the next call on this context could not take
    // it.
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get())) << allowed;
  }
}

// The readers are reached through ZV_read_problem; which one ran shows in
// its message.
TEST(ReadProblem, FormatFromOptionsThenExtension) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  struct Case {
    const char *file;
    const char *options;
    const char *reader;  // "MPS", "CBF"
  };
  // A known option letter beats the extension: "c" sends model.mps to the CBF reader. With "cm"
  // the result is MPS, unknown letters such as "x" are passed over, and "q" alone falls back to
  // the extension. Extensions match in any letter case.
  const Case cases[] = {
      {"model.mps", "c", "CBF"}, {"model.MPS", nullptr, "MPS"}, {"dir/x.cbf", "cm", "MPS"},
      {"x.Cbf", "q", "CBF"},     {"model.txt", "xm", "MPS"},
  };
  for (const Case &c : cases) {
    out.clear();
    const int rc = ZV_read_problem(zc.get(), c.file, c.options);
    // The files are not expected to exist, so the failure is wanted and its wording tells the
    // readers apart.
    EXPECT_NE(rc, 0) << c.file;
    const std::string mark = std::string(c.reader) == "MPS" ? std::string("ERROR: file ") + c.file + " not found.\n"
                                                           : std::string("Failed to read file: ") + c.file;
    EXPECT_NE(out.text().find(mark), std::string::npos) << c.file << ": " << out.text();
  }
}

TEST(ReadProblem, UnknownFormat) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // A NULL file name fails silently, even though "m" would settle the format.
  EXPECT_EQ(ZV_read_problem(zc.get(), nullptr, "m"), -521);
  EXPECT_EQ(out.text(), "");
  // None of these gives a known last extension: .txt, none at all, .gz (the .mps before it does
  // not count) and an empty one. The options "xyz" do not name a format either.
  for (const char *file : {"model.txt", "model", "archive.mps.gz", "model."}) {
    out.clear();
    EXPECT_EQ(ZV_read_problem(zc.get(), file, "xyz"), -521) << file;
    EXPECT_EQ(out.text(),
              std::string("ERROR: Could not deduced file format from extension or read options: ") + file + "\n");
  }
  EXPECT_EQ(zc->stickyError, 0);
}

}  // namespace
