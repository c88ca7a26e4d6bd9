/*
 * Checks the older interface's calls that load a whole problem at once, in the general,
 * mixed-integer and least-squares forms. Problem holds a small valid problem whose load method
 * passes it on; a test changes part of it and then looks at the return code, the message and the
 * fields stored in the context. Options such as datacheck and gradopt have to be set before the
 * load, because they steer its checks and patterns. A context takes one load, and a failed one
 * uses it up as well, so each case starts from a new context.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "context/older/problem_loader.h"
#include "older_fixture.h"
#include "support/test_support.h"

namespace {

// Copies n entries of a raw context array into a vector, so that a single EXPECT_EQ compares the
// whole array and prints both sides on failure. p must point to at least n entries.
template <typename T>
std::vector<T> values(const T *p, int64_t n) {
  return std::vector<T>(p, p + n);
}

// An emptied array is passed as NULL; the counts stay as they are.
template <typename T>
const T *orNull(const std::vector<T> &v) {
  return v.empty() ? nullptr : v.data();
}

// min x0 + x1  s.t.  c0: x0 + x1 <= 4 (linear), c1: 1 <= x1 x2 <= 3, with an
// exact Hessian pattern (0,0) (1,2).
struct Problem {
  // Counts are kept apart from the vectors, so that a case can make a count and its arrays
  // disagree.
  int n = 3;
  int objGoal = 0;
  int objType = 1;
  std::vector<double> xLo{0.0, -1.0, -1e30};
  std::vector<double> xUp{5.0, 1e30, 2.0};
  int m = 2;
  std::vector<int> cType{1, 0};
  std::vector<double> cLo{-1e20, 1.0};
  std::vector<double> cUp{4.0, 3.0};
  int64_t nnzJ = 4;
  // Entry k lies in row jCons[k] and column jVars[k]: here (0,0), (0,1), (1,1) and (1,2).
  std::vector<int> jVars{0, 1, 1, 2};
  std::vector<int> jCons{0, 0, 1, 1};
  int64_t nnzH = 2;
  std::vector<int> hRows{0, 1};
  std::vector<int> hCols{0, 2};
  std::vector<double> x0{1.0, 2.0, 0.5};

  // The last argument, the start multipliers, is passed as NULL, which is why a loaded Problem
  // reports dualInitMissing as 1.
  int load(ZV_context *zc) const {
    return ZVL_init_problem64(zc, n, objGoal, objType, orNull(xLo), orNull(xUp), m, orNull(cType), orNull(cLo),
                              orNull(cUp), nnzJ, orNull(jVars), orNull(jCons), nnzH, orNull(hRows), orNull(hCols),
                              orNull(x0), nullptr);
  }
};

TEST(OlderLoader, LoadedProblemReadsBack) {
  zvtest::OlderContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const Problem p;
  ASSERT_EQ(p.load(zc.get()), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->problemLoaded, 1);
  EXPECT_EQ(zc->resolvedHessopt, 1);
  // Bounds are stored as given: the 1e30 is not cut down to 1e20.
  EXPECT_EQ(values(zc->app_xUpBnds, 3), p.xUp);
  // Kind 1 is a lower bound alone, 2 an upper bound alone and 3 both. Limits of 1e20 or more in
  // size count as absent, so x1 with [-1, 1e30] gets 1 and x2 with [-1e30, 2] gets 2.
  EXPECT_EQ(values(zc->app_xBoundKind, 3), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(values(zc->app_cBoundKind, 2), (std::vector<int>{2, 3}));
  // Of the constraints, c1 with 1 and 3 is bounded on both sides, and two of the four Jacobian
  // entries lie in its row.
  EXPECT_EQ(zc->nRangedCons, 1);
  EXPECT_EQ(zc->nnzJRanged, 2);
  EXPECT_EQ(zc->nLinearCons, 1);
  EXPECT_EQ(values(zc->app_jacIndexCons, 4), p.jCons);
  EXPECT_EQ(values(zc->app_hessIndexVars2, 2), p.hCols);
  EXPECT_EQ(values(zc->app_xInitGiven, 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(zc->primalInitMissing, 0);
  EXPECT_EQ(zc->dualInitMissing, 1);
  EXPECT_EQ(values(zc->app_xNodeLoBnds, 3), p.xLo);

  // The older getters return the loaded start values and zero value arrays.
  int status = -1;
  double obj = -1.0;
  // Room for m + n = 2 + 3 multipliers; the -1.0 shows that the zeros expected below are really
  // written.
  std::vector<double> x(3, -1.0), lambda(5, -1.0);
  ASSERT_EQ(ZVL_get_solution(zc.get(), &status, &obj, x.data(), lambda.data()), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(obj, 0.0);
  EXPECT_EQ(x, p.x0);
  EXPECT_EQ(lambda, std::vector<double>(5, 0.0));
  // One place more than the four entries: the 7 that remains at the end shows that the getter
  // stops at the count. The Hessian check below does the same with two entries of three.
  std::vector<double> jac(5, 7.0);
  ASSERT_EQ(ZVL_get_jacobian_values(zc.get(), jac.data()), 0);
  EXPECT_EQ(jac, (std::vector<double>{0, 0, 0, 0, 7}));
  std::vector<double> c(2, 7.0);
  ASSERT_EQ(ZVL_get_constraint_values(zc.get(), c.data()), 0);
  EXPECT_EQ(c, (std::vector<double>{0, 0}));
  std::vector<double> hess(3, 7.0);
  EXPECT_EQ(ZVL_get_hessian_values(zc.get(), hess.data()), 0);
  EXPECT_EQ(hess, (std::vector<double>{0, 0, 7}));

  // One load per context.
  EXPECT_EQ(p.load(zc.get()), -515);
  EXPECT_EQ(out.text(), "ERROR: ZVL_init_problem has already been called.\n");
  EXPECT_EQ(zc->stickyError, 1);
}

struct LoadCase {
  const char *what;
  // Receives the context as well as the problem, because some cases switch off the data check
  // before loading.
  std::function<void(Problem &, ZV_context *)> change;
  int code;
  std::string message;
};

// Loads each changed problem into its own context and expects the code both as the return value
// and in returnCode, with stickyError set. A valid problem is then loaded into the same context,
// which must be refused.
void expectLoadErrors(const std::vector<LoadCase> &cases) {
  for (const LoadCase &c : cases) {
    zvtest::OlderContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    Problem p;
    c.change(p, zc.get());
    EXPECT_EQ(p.load(zc.get()), c.code) << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->returnCode, c.code) << c.what;
    EXPECT_EQ(zc->solveState, 5) << c.what;
    EXPECT_EQ(zc->stickyError, 1) << c.what;
    // The failed load used up the context's one load.
    zc->stickyError = 0;
    out.clear();
    EXPECT_EQ(Problem().load(zc.get()), -515) << c.what;
    EXPECT_EQ(out.text(), "ERROR: ZVL_init_problem has already been called.\n") << c.what;
  }
}

const char kBadSize[] = "ERROR: ZVL_init_problem given a bad problem size.\n";
const char kNullPointer[] = "ERROR: ZVL_init_problem given a NULL pointer.\n";

TEST(OlderLoader, ArgumentErrors) {
  // The code tells which part is at fault: -506 variables or objective, -507 constraints, -508 the
  // Jacobian and -509 the Hessian, for counts, missing arrays and repeated entries alike. Index
  // values that are out of place have their own codes, -511 and -512, and crossed bounds give -205
  // or -204.
  expectLoadErrors({
      {"no variables", [](Problem &p, ZV_context *) { p.n = 0; }, -506, kBadSize},
      {"the last failing size test decides",
       [](Problem &p, ZV_context *) {
         // With n = 0 alone the code is -506. The size tests run on after a failure, so m = -1
         // replaces it with -507, while the message is still printed once.
         p.n = 0;
         p.m = -1;
       },
       -507, kBadSize},
      {"dense Jacobian with exact gradients", [](Problem &p, ZV_context *) { p.nnzJ = -1; }, -508, kBadSize},
      {"negative Hessian count", [](Problem &p, ZV_context *) { p.nnzH = -1; }, -509, kBadSize},
      {"bad goal", [](Problem &p, ZV_context *) { p.objGoal = 2; }, -506,
       "ERROR: Bad value for objective type or goal.\n"},
      {"bad objective type", [](Problem &p, ZV_context *) { p.objType = 3; }, -506,
       "ERROR: Bad value for objective type or goal.\n"},
      {"missing constraint types", [](Problem &p, ZV_context *) { p.cType.clear(); }, -507, kNullPointer},
      {"missing Jacobian indices", [](Problem &p, ZV_context *) { p.jCons.clear(); }, -508, kNullPointer},
      {"missing Hessian indices", [](Problem &p, ZV_context *) { p.hRows.clear(); }, -509, kNullPointer},
      {"bad constraint type", [](Problem &p, ZV_context *) { p.cType[1] = 3; }, -507,
       "ERROR: Bad value 3 for constraint type [1].\n"},
      {"Jacobian variable out of range", [](Problem &p, ZV_context *) { p.jVars[1] = 3; }, -511,
       "ERROR: Illegal value for Jacobian index.\n       jacIndexVars[1] = 3 is out of range.\n"},
      // Index ranges are checked also when the data check is off.
      {"Jacobian constraint out of range without data check",
       [](Problem &p, ZV_context *zc) {
         zc->options.datacheck = 0;
         p.jCons[2] = -1;
       },
       -511, "ERROR: Illegal value for Jacobian index.\n       jacIndexCons[2] = -1 is out of range.\n"},
      {"Hessian entry below the diagonal",
       [](Problem &p, ZV_context *) {
         // Entry 1 is row 2, column 1, and so lies below the diagonal. The message prints the
         // column first, as (1,2).
         p.hRows = {0, 2};
         p.hCols = {0, 1};
       },
       -512, "ERROR: Illegal value for Hessian index.\n       hessIndexCols,Rows[1] = (1,2) is in the lower triangle.\n"},
      {"Hessian row out of range without data check",
       [](Problem &p, ZV_context *zc) {
         zc->options.datacheck = 0;
         p.hRows[0] = 3;
       },
       -512, "ERROR: Illegal value for Hessian index.\n       hessIndexRows[0] = 3 is out of range.\n"},
      {"repeated Hessian entry", [](Problem &p, ZV_context *) { p.hRows = p.hCols = {1, 1}; }, -509,
       "ERROR: Hessian index [1, 1] defined multiple times.\n"},
      {"crossed variable and constraint bounds",
       [](Problem &p, ZV_context *) {
         // Both kinds of bounds are crossed here; the variable is reported with -205, so variables
         // are tested before constraints.
         p.xLo[1] = 3.0;
         p.xUp[1] = 1.0;
         p.cLo[1] = 3.0;
         p.cUp[1] = 1.0;
       },
       -205,
       "ERROR: Infeasible variable bound specified.\n       Variable: x[1]\n"
       "       upper bound = 1 is less than\n       lower bound = 3\n"},
      {"crossed constraint bounds",
       [](Problem &p, ZV_context *) {
         p.cLo[1] = 3.5;
         p.cUp[1] = 1.25;
       },
       -204,
       "ERROR: Infeasible constraint bound specified.\n       Constraint: c[1]\n"
       "       upper bound = 1.25 is less than\n       lower bound = 3.5\n"},
  });
}

TEST(OlderLoader, RepeatedJacobianEntryOfTheLowestRow) {
  // Constraint 1 and variable 0 at positions 3 and 7; the repeat in row 2
  // comes first in the input but row 1 is reported.
  Problem p;
  p.n = 3;
  p.m = 3;
  p.cType = {0, 0, 0};
  p.cLo = {0, 0, 0};
  p.cUp = {1, 1, 1};
  // Read together, the arrays hold (2,2) at positions 0 and 2 and (1,0) at positions 3 and 7. A
  // scan in input order would complete the pair in row 2 first.
  p.jCons = {2, 0, 2, 1, 0, 1, 1, 1};
  p.jVars = {2, 0, 2, 0, 1, 2, 1, 0};
  p.nnzJ = 8;
  zvtest::OlderContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(p.load(zc.get()), -508);
  EXPECT_EQ(out.text(), "ERROR: Jacobian index [1, 0] defined multiple times.\n");

  // Without the data check repeated entries are kept as given.
  zvtest::OlderContextFixture unchecked;
  unchecked->options.datacheck = 0;
  ASSERT_EQ(p.load(unchecked.get()), 0);
  EXPECT_EQ(values(unchecked->app_jacIndexVars, 8), p.jVars);
}

TEST(OlderLoader, PatternsByMode) {
  // m = 0 needs no constraint arrays; nnzJ < 0 with finite differences is a
  // dense pattern, variable by variable.
  zvtest::OlderContextFixture dense;
  // Selects finite differences. With exact gradients a count of -1 is refused with -508.
  dense->options.gradopt = 2;
  // The temporary vectors live until the end of the full expression, which is long enough for the
  // call to read them.
  ASSERT_EQ(ZVL_init_problem(dense.get(), 2, 0, 0, nullptr, nullptr, 3, std::vector<int>{0, 0, 0}.data(),
                             std::vector<double>{0, 0, 0}.data(), std::vector<double>{1, 1, 1}.data(), -1, nullptr,
                             nullptr, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(dense->app_nnzJ, 6);
  // Two variables times three constraints give 6 entries, with the constraint index running
  // fastest.
  EXPECT_EQ(values(dense->app_jacIndexVars, 6), (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(values(dense->app_jacIndexCons, 6), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  // Missing bound arrays stand for no bounds, stored as -1e20 on the lower side.
  EXPECT_EQ(values(dense->app_xLoBnds, 2), (std::vector<double>{-1e20, -1e20}));
  EXPECT_EQ(dense->primalInitMissing, 1);

  // Options 2 and 3 store the full upper triangle, 3 * 4 / 2 = 6 entries for three variables,
  // whatever count was passed; option 6 stores none. Option 0 resolves to 1, the exact Hessian,
  // which here has no entries.
  struct Case {
    int hessopt;
    int resolved;
    int64_t nnzH;
  } cases[] = {{2, 2, 6}, {3, 3, 6}, {6, 6, 0}, {0, 1, 0}};
  for (const Case &c : cases) {
    zvtest::OlderContextFixture zc;
    zc->options.hessopt = c.hessopt;
    // A Hessian count without index arrays is accepted in the approximating modes.
    const int64_t nnzH = c.hessopt == 0 ? 0 : 5;
    ASSERT_EQ(ZVL_init_problem64(zc.get(), 3, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr,
                                 nullptr, nnzH, nullptr, nullptr, nullptr, nullptr),
              0)
        << c.hessopt;
    EXPECT_EQ(zc->resolvedHessopt, c.resolved) << c.hessopt;
    EXPECT_EQ(zc->app_nnzH, c.nnzH) << c.hessopt;
  }
}

TEST(OlderLoader, OnlyContextsOfTheOlderInterface) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // A context of the newer interface counts as already loaded. stickyError is set but returnCode
  // stays 0, unlike after a load that fails on its arguments.
  EXPECT_EQ(Problem().load(zc.get()), -515);
  EXPECT_EQ(out.text(), "ERROR: ZVL_init_problem has already been called.\n");
  EXPECT_EQ(zc->stickyError, 1);
  EXPECT_EQ(zc->returnCode, 0);
  EXPECT_EQ(Problem().load(nullptr), -516);
}

TEST(OlderLoader, OutOfMemoryReleasesTheMutex) {
  zvtest::OlderContextFixture zc;
  {
    // The failure is confined to the inner scope, so later allocations work again. The mutex
    // itself is checked by the fixture's destructor.
    const zvtest::ForcedAllocationFailure fail(3);
    EXPECT_EQ(Problem().load(zc.get()), -503);
  }
  EXPECT_EQ(zc->returnCode, -503);
}

TEST(OlderLoader, IntegerBoundsOfTheMixedIntegerForm) {
  zvtest::OlderContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // x0 is an integer in [0.5, 7.2] and is tightened to [1, 7], while x1 already has whole bounds.
  // x2 is declared binary but reaches up to 2, so it becomes an integer. x3 is an integer in [0,
  // 1] and is stored as binary without a message. x4 is continuous and keeps its fractions.
  const std::vector<int> types{1, 1, 2, 1, 0};
  const std::vector<double> lo{0.5, -1e10, 0.0, 0.0, 0.5};
  const std::vector<double> up{7.2, 1e10, 2.0, 1.0, 7.2};
  // Value initialisation zeroes the members not set below, so the problem has no constraints and
  // no derivative patterns. The pointers refer to the local vectors, which must outlive the loads.
  OlderProblem p{};
  p.mipForm = 1;
  p.n = 5;
  p.xType = types.data();
  p.xLoBnds = lo.data();
  p.xUpBnds = up.data();
  // The messages name the call by this text, as the refusal at the end of the test shows.
  p.entryName = "ZVL_mip_init_problem";
  ASSERT_EQ(loadProblem(zc.get(), p), 0);
  EXPECT_EQ(values(zc->app_xLoBnds, 5), (std::vector<double>{1, -1e10, 0, 0, 0.5}));
  EXPECT_EQ(values(zc->app_xUpBnds, 5), (std::vector<double>{7, 1e10, 2, 1, 7.2}));
  EXPECT_EQ(values(zc->app_xType, 5), (std::vector<int>{1, 1, 1, 2, 0}));
  // The node bounds start from the tightened bounds, not from those passed in.
  EXPECT_EQ(values(zc->app_xNodeUpBnds, 5), (std::vector<double>{7, 1e10, 2, 1, 7.2}));
  EXPECT_EQ(zc->integerModel, 1);
  // Numbers are printed with up to 17 significant digits, so 7.2, which has no exact binary form,
  // shows its rounding while 0.5 does not.
  EXPECT_EQ(out.text(),
            "WARNING: Variable x[0] lower bound is not an integer.\n"
            "         Tightening from 0.5 to 1\n"
            "WARNING: Variable x[0] upper bound is not an integer.\n"
            "         Tightening from 7.2000000000000002 to 7\n"
            "WARNING: Variable x[2] passed with the wrong type.\n"
            "         Changing from ZVL_VARTYPE_BINARY to ZVL_VARTYPE_INTEGER\n");
  out.clear();
  EXPECT_EQ(loadProblem(zc.get(), p), -515);
  EXPECT_EQ(out.text(), "ERROR: ZVL_mip_init_problem has already been called.\n");
}

TEST(OlderLoader, LeastSquaresPatterns) {
  zvtest::OlderContextFixture dense;
  // A count of 0 without index arrays asks for the dense pattern: three residuals times two
  // variables give 6 entries.
  ASSERT_EQ(ZVL_lsq_init_problem(dense.get(), 2, nullptr, nullptr, 3, nullptr, 0, nullptr, nullptr, nullptr,
                                 nullptr),
            0);
  EXPECT_EQ(dense->leastSquares, 1);
  EXPECT_EQ(dense->resolvedHessopt, 7);
  EXPECT_EQ(dense->app_nnzH, 0);
  EXPECT_EQ(dense->rsd_nnzJ, 6);
  // The dense pattern runs residual by residual, with the variable index fastest, the other way
  // round from the dense constraint Jacobian. The indices are passed as int but stored as int64_t.
  EXPECT_EQ(values(dense->rsd_jacIndexRsds, 6), (std::vector<int64_t>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(values(dense->rsd_jacIndexVars, 6), (std::vector<int64_t>{0, 1, 0, 1, 0, 1}));
  std::vector<double> jac(6, 0.0);
  ASSERT_EQ(ZVL_lsq_get_jacobian_values(dense.get(), jac.data()), 0);
  // The residual Jacobian starts out filled with 1.0, whereas the constraint Jacobian of a loaded
  // problem starts at 0.
  EXPECT_EQ(jac, std::vector<double>(6, 1.0));

  const std::vector<int> vars{1, 0, 1};
  const std::vector<int> rsds{0, 1, 1};
  zvtest::OlderContextFixture sparse;
  ASSERT_EQ(ZVL_lsq_init_problem64(sparse.get(), 2, nullptr, nullptr, 2, nullptr, 3, vars.data(), rsds.data(),
                                   nullptr, nullptr),
            0);
  // A given pattern is stored in the caller's order, without sorting.
  EXPECT_EQ(values(sparse->rsd_jacIndexVars, 3), (std::vector<int64_t>{1, 0, 1}));
  EXPECT_EQ(values(sparse->rsd_jacIndexRsds, 3), (std::vector<int64_t>{0, 1, 1}));

  // With one residual, the index 1 at position 1 is the first out of range, and the message calls
  // the array jacIndexCons although it holds residuals. A negative count is refused with -508 even
  // when a pattern comes with it.
  struct Case {
    const char *what;
    int datacheck;
    int nR;
    int64_t nnzJ;
    std::vector<int> vars, rsds;
    int code;
    std::string message;
  } cases[] = {
      {"residual out of range without data check", 0, 1, 3, vars, rsds, -511,
       "ERROR: Illegal value for Jacobian index.\n       jacIndexCons[1] = 1 is out of range.\n"},
      {"repeated entry", 1, 3, 3, {0, 0, 1}, {0, 0, 1}, -508,
       "ERROR: Jacobian index [0, 0] defined multiple times.\n"},
      {"negative count with a pattern", 1, 2, -3, vars, rsds, -508, kBadSize},
  };
  for (const Case &c : cases) {
    zvtest::OlderContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    zc->options.datacheck = c.datacheck;
    EXPECT_EQ(ZVL_lsq_init_problem64(zc.get(), 2, nullptr, nullptr, c.nR, nullptr, c.nnzJ, c.vars.data(),
                                     c.rsds.data(), nullptr, nullptr),
              c.code)
        << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->returnCode, c.code) << c.what;
    EXPECT_EQ(zc->stickyError, 1) << c.what;
  }
}

}  // namespace
