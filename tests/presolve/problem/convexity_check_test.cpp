// Convexity of quadratic parts: single parts on every factorisation route,
// and the check of a model's objective and constraints.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "context/fatal_error.h"
#include "presolve/problem/convexity_check.h"
#include "presolve/problem/convexity_ma57.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int>;

struct Term {
  int i, j;
  double c;
};
using Terms = std::vector<Term>;

// A quadratic part in the arrays detectConvexity reads.
struct Part {
  int32_t n = 0;
  I rows, cols;
  V coef;
  std::vector<int64_t> rowStarts;  // empty: no row starts
};

Part asGiven(int32_t n, const Terms &terms) {
  Part p;
  p.n = n;
  for (const Term &t : terms) {
    p.rows.push_back(t.i);
    p.cols.push_back(t.j);
    p.coef.push_back(t.c);
  }
  return p;
}

// The compressed-row form of a presolved Hessian: each pair once in the
// upper triangle, ascending columns within a row.
Part asRows(int32_t n, const Terms &terms) {
  std::map<std::pair<int, int>, double> sum;
  for (const Term &t : terms) sum[{std::min(t.i, t.j), std::max(t.i, t.j)}] += t.c;
  Part p;
  p.n = n;
  p.rowStarts.assign(static_cast<size_t>(n) + 1, 0);
  for (const auto &[pair, c] : sum) {
    p.rows.push_back(pair.first);
    p.cols.push_back(pair.second);
    p.coef.push_back(c);
    ++p.rowStarts[pair.first + 1];
  }
  for (int32_t r = 0; r < n; ++r) p.rowStarts[r + 1] += p.rowStarts[r];
  return p;
}

int detect(ZV_context *zc, int concave, const Part &p) {
  I mark(p.n + 1, -5), unused(p.n + 1, -5);
  return detectConvexity(zc, concave, p.n, static_cast<int64_t>(p.coef.size()), p.coef.data(),
                         p.rowStarts.empty() ? nullptr : p.rowStarts.data(), p.rows.data(), p.cols.data(),
                         mark.data(), unused.data());
}

// The ways to a factorisation: a part of a model that is no QP (its
// variables renumbered), a QP's part over all variables, and the presolved
// Hessian of a QP with the parallel solver recorded.
struct Route {
  const char *name;
  int isQp;
  int linsolver;
  bool rows;
};
const Route kRoutes[] = {{"outside a QP", 0, 0, false},
                         {"QP", 1, ZV_LINSOLVER_MA57, false},
                         {"QP Hessian rows, mklpardiso", 1, ZV_LINSOLVER_MKLPARDISO, true}};

struct PartCase {
  const char *name;
  int32_t n;
  Terms terms;
  int concave;
  int expected;
};

TEST(DetectConvexity, AnswersEachPartOnEveryRoute) {
  const std::vector<PartCase> cases{
      // (x1 - x2)^2: shifted eigenvalues 1e-8 and 4 + 1e-8.
      {"square of a difference", 2, {{0, 0, 2}, {1, 1, 2}, {0, 1, -2}}, 0, 1},
      {"indefinite coupling", 2, {{0, 0, 2}, {1, 1, 2}, {0, 1, -2.1}}, 0, 0},
      {"maximised concave square", 2, {{0, 0, -2}, {1, 1, -2}, {0, 1, 2}}, 1, 1},
      {"maximised convex square", 2, {{0, 0, 2}, {1, 1, 2}, {0, 1, -2}}, 1, 0},
      {"diagonal with one wrong sign", 3, {{0, 0, 2}, {1, 1, -2}, {2, 2, 1}}, 0, 0},
      {"maximised diagonal with one wrong sign", 2, {{0, 0, -2}, {1, 1, 3}}, 1, 0},
      // [[1, b], [b, 1]] has the smallest eigenvalue 1 - b; the shift is 1e-8.
      {"smallest eigenvalue -5e-9", 2, {{0, 0, 1}, {1, 1, 1}, {0, 1, 1 + 5e-9}}, 0, 1},
      {"smallest eigenvalue -2e-8", 2, {{0, 0, 1}, {1, 1, 1}, {0, 1, 1 + 2e-8}}, 0, 0},
      {"empty", 3, {}, 0, 1},
      // Repeats and either order add up: the coupling is -2 (convex), -2.1 (not).
      {"repeated terms, convex sum", 2, {{0, 0, 1}, {0, 0, 1}, {1, 1, 2}, {1, 0, -1}, {0, 1, -1}}, 0, 1},
      {"repeated terms, indefinite sum", 2, {{0, 0, 2}, {1, 1, 2}, {1, 0, -1.05}, {0, 1, -1.05}}, 0, 0},
      // Variables 0, 2 and 4 occur in no term.
      {"few variables of many, convex", 5, {{1, 1, 2}, {3, 3, 2}, {3, 1, -2}}, 0, 1},
      {"few variables of many, indefinite", 5, {{1, 1, 2}, {3, 3, 2}, {1, 3, -3}}, 0, 0},
      {"bilinear", 2, {{0, 1, 1}}, 0, 0},
  };
  for (const Route &r : kRoutes) {
    zvtest::ContextFixture zc;
    zc->pre_isQuadratic = r.isQp;
    zc->resolvedLinsolver = r.linsolver;
    zc->negPivotLimit = 7;
    for (const PartCase &c : cases) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.name);
      const Part p = r.rows ? asRows(c.n, c.terms) : asGiven(c.n, c.terms);
      EXPECT_EQ(detect(zc.get(), c.concave, p), c.expected);
    }
    // The context's own negative-pivot limit is back.
    EXPECT_EQ(zc->negPivotLimit, 7);
  }
}

TEST(DetectConvexity, DiagonalPartsOfTheRightSignNeedNoFactorisation) {
  zvtest::ContextFixture zc;
  const Part convex = asGiven(2, {{0, 0, 2}, {1, 1, 0}});
  const Part concave = asGiven(2, {{0, 0, -2}, {1, 1, -2}});
  const Part wrongSign = asGiven(2, {{0, 0, 2}, {1, 1, -2}});
  // Nothing can be allocated: only an answer without a factorisation comes back.
  zvtest::ForcedAllocationFailure noMemory(0);
  EXPECT_EQ(detect(zc.get(), 0, convex), 1);
  EXPECT_EQ(detect(zc.get(), 1, concave), 1);
  EXPECT_THROW(detect(zc.get(), 0, wrongSign), ZvFatalError);
}

TEST(DetectConvexity, LeavesTheIndexArraysAsGivenAlsoWhenMemoryRunsOut) {
  const Part given = asGiven(4, {{3, 1, -1}, {1, 1, 2}, {3, 3, 2}, {0, 3, 0.5}, {0, 0, 1}});
  for (int isQp : {0, 1}) {
    bool answered = false;
    for (long allowed = 0; !answered && allowed < 100; ++allowed) {
      SCOPED_TRACE("allocations allowed: " + std::to_string(allowed) + ", QP " + std::to_string(isQp));
      zvtest::ContextFixture zc;
      zvtest::OutputCapture quiet(zc.get());
      zc->pre_isQuadratic = isQp;
      Part p = given;
      try {
        zvtest::ForcedAllocationFailure limit(allowed);
        EXPECT_EQ(detect(zc.get(), 0, p), 1);
        answered = true;
      } catch (const ZvFatalError &e) {
        EXPECT_EQ(e.code, -503);
      }
      EXPECT_EQ(p.rows, given.rows);
      EXPECT_EQ(p.cols, given.cols);
    }
    EXPECT_TRUE(answered);
  }
}

// A failing analysis of the parallel solver (here: its memory runs out) is
// no error of the solve: the part counts as not convex, with three warning
// lines. Earlier allocation failures are the solve's own out-of-memory exit.
TEST(DetectConvexity, AFailingParallelSolverCountsAsNotConvex) {
  const Part p = asRows(3, {{0, 0, 2}, {1, 1, 2}, {2, 2, 2}, {0, 1, -1}, {1, 2, -1}});
  bool warned = false;
  for (long allowed = 0; !warned && allowed < 100; ++allowed) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    zc->pre_isQuadratic = 1;
    zc->resolvedLinsolver = ZV_LINSOLVER_MKLPARDISO;
    int answer = -1;
    try {
      zvtest::ForcedAllocationFailure limit(allowed);
      answer = detect(zc.get(), 0, p);
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
      continue;
    }
    if (answer == 1) break;  // the factorisation took no more allocations
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(out.text(),
              "WARNING: Error in automatic convexity detection.\n"
              "         The model will be treated as non-convex.\n"
              "         If your model is convex, set option 'convex=1'.\n");
    warned = true;
  }
  EXPECT_TRUE(warned);
}

// The 5-point Laplacian of a k x k grid (4 on the diagonal, -1 between
// neighbours) minus sigma on the diagonal: positive definite for sigma = 0,
// its smallest eigenvalue 4 - 4 cos(pi / (k + 1)) - sigma.
Part gridLaplacian(int k, double sigma) {
  Terms terms;
  auto at = [k](int r, int c) { return r * k + c; };
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) {
      terms.push_back({at(r, c), at(r, c), 4.0 - sigma});
      if (c + 1 < k) terms.push_back({at(r, c), at(r, c + 1), -1.0});
      if (r + 1 < k) terms.push_back({at(r + 1, c), at(r, c), -1.0});
    }
  }
  return asGiven(k * k, terms);
}

TEST(DetectConvexity, LargePartsNeedingMoreThanTheInitialStorage) {
  zvtest::ContextFixture zc;
  // 22500 variables: the factors outgrow the 100000 entries reserved at first.
  EXPECT_EQ(detect(zc.get(), 0, gridLaplacian(150, 0.0)), 1);
  EXPECT_EQ(detect(zc.get(), 0, gridLaplacian(150, 0.01)), 0);
  EXPECT_EQ(detect(zc.get(), 1, gridLaplacian(150, 0.0)), 0);
}

// Leaves 0 .. k-1 with diagonal 0.01, each coupled by 1 to the hub k with
// diagonal hub: positive definite exactly when hub > k / 0.01 (its Schur
// complement). A pivot tolerance of 0.5 rejects every leaf pivot, so all
// leaves are delayed into the hub's front, far beyond the forecast storage.
Part star(int k, double hub) {
  Terms terms;
  for (int i = 0; i < k; ++i) {
    terms.push_back({i, i, 0.01});
    terms.push_back({i, k, 1.0});
  }
  terms.push_back({k, k, hub});
  return asGiven(k + 1, terms);
}

TEST(DetectConvexity, DelayedPivotsGrowTheFactorStorageUntilTheAnswer) {
  zvtest::ContextFixture zc;
  zc->options.linsolver_pivottol = 0.5;
  EXPECT_EQ(detect(zc.get(), 0, star(500, 500 / 0.01 + 1.0)), 1);
  EXPECT_EQ(detect(zc.get(), 0, star(500, 500 / 0.01 - 1.0)), 0);
}

TEST(DetectConvexity, AFailedFactorisationIsNeverConvex) {
  zvtest::ContextFixture zc;
  // A system the analysis refuses (no rows for its entries).
  const I rows{0}, cols{1};
  const V values{1.0};
  EXPECT_EQ(ma57HasNoNegativePivot(zc.get(), 0, 1, values.data(), rows.data(), cols.data()), 0);
}

// Models for the check.
void twoVars(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
}
void linearObjective(ZV_context *zc) {
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{1.0, 1.0}.data()), 0);
}
// x1^2 + x2^2 in constraint i.
void circle(ZV_context *zc, int i) {
  EXPECT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, i, I{0, 1}.data(), I{0, 1}.data(), V{1.0, 1.0}.data()), 0);
}
void addCons(ZV_context *zc, const V &lo, const V &up) {
  EXPECT_EQ(ZV_add_cons(zc, static_cast<int>(lo.size()), nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnds_all(zc, lo.data()), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, up.data()), 0);
}

struct ModelCase {
  const char *name;
  std::function<void(ZV_context *)> build;
  int convex, convexConstraints, objConvexity;
  I conConvexity;  // empty: not allocated
};

TEST(CheckConvexity, RecordsTheAnswerOfEachQuadraticPart) {
  const double inf = 1e20;
  const std::vector<ModelCase> cases{
      {"inside the unit circle", [](ZV_context *zc) { zvtest::buildCircleQcqp(zc); }, 1, 1, -1, {1}},
      {"outside the unit circle",
       [=](ZV_context *zc) {
         twoVars(zc);
         linearObjective(zc);
         addCons(zc, {1.0}, {inf});
         circle(zc, 0);
       },
       0, 0, -1, {0}},
      {"free quadratic constraint, then a convex one",
       [=](ZV_context *zc) {
         twoVars(zc);
         linearObjective(zc);
         addCons(zc, {-inf, -inf}, {inf, 4.0});
         EXPECT_EQ(ZV_add_con_quadratic_struct_one(zc, 1, 0, I{0}.data(), I{1}.data(), V{1.0}.data()), 0);
         circle(zc, 1);
       },
       1, 1, -1, {-1, 1}},
      // A two-sided quadratic constraint ends the pass unexamined.
      {"quadratic equality",
       [=](ZV_context *zc) {
         twoVars(zc);
         linearObjective(zc);
         addCons(zc, {1.0, -inf}, {1.0, 4.0});
         circle(zc, 0);
         circle(zc, 1);
       },
       0, 0, -1, {-1, -1}},
      {"ranged quadratic constraint",
       [=](ZV_context *zc) {
         twoVars(zc);
         linearObjective(zc);
         addCons(zc, {0.5}, {1.0});
         circle(zc, 0);
       },
       0, 0, -1, {-1}},
      // Maximising -(x1 - x2)^2 inside the circle.
      {"maximised concave objective",
       [=](ZV_context *zc) {
         twoVars(zc);
         EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
         EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 3, I{0, 1, 0}.data(), I{0, 1, 1}.data(), V{-1, -1, 2}.data()),
                   0);
         addCons(zc, {-inf}, {1.0});
         circle(zc, 0);
       },
       1, 1, 1, {1}},
      // The objective is not convex: the constraints are not examined.
      {"bilinear objective",
       [=](ZV_context *zc) {
         twoVars(zc);
         EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{0}.data(), I{1}.data(), V{1.0}.data()), 0);
         addCons(zc, {-inf}, {1.0});
         circle(zc, 0);
       },
       0, 0, 0, {}},
  };
  for (const ModelCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zc->options.presolve = 0;
    c.build(zc.get());
    prepareModel(zc.get());
    ASSERT_EQ(presolveAnalyze(zc.get()), 1);
    EXPECT_EQ(zc->pre_isQcqp, 1);
    EXPECT_EQ(zc->convexFlag, c.convex);
    EXPECT_EQ(zc->convexConstraintsFlag, c.convexConstraints);
    EXPECT_EQ(zc->objConvexity, c.objConvexity);
    EXPECT_EQ(asVector(zc->conConvexity, static_cast<int64_t>(c.conConvexity.size())), c.conConvexity);
  }
}

TEST(CheckConvexity, AQuadraticObjectiveWithoutTermsCountsAsLinear) {
  zvtest::ContextFixture zc;
  zc->options.presolve = 0;
  twoVars(zc.get());
  linearObjective(zc.get());
  addCons(zc.get(), {-1e20}, {1.0});
  circle(zc.get(), 0);
  prepareModel(zc.get());
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  zc->objType = 2;
  int32_t flag = -7;
  EXPECT_EQ(checkConvexity(zc.get(), 0, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(zc->objConvexity, -1);
  EXPECT_EQ(asVector(zc->conConvexity, 1), I{1});
}

TEST(CheckConvexity, QpsWithAnExactHessianTestTheirPresolvedHessian) {
  struct QpCase {
    const char *name;
    std::function<void(ZV_context *)> build;
    int presolve, convex;
    CloneKind kind;
  };
  // The QP sub-problem of the SQP method computes its Hessian through the
  // evaluation road of the host's routines.
  const std::vector<QpCase> cases{{"HS035", zvtest::buildHs035, 0, 1, CLONE_NONE},
                                  {"HS035 presolved", zvtest::buildHs035, 1, 1, CLONE_NONE},
                                  {"HS035 as an SQP sub-problem", zvtest::buildHs035, 0, 1, CLONE_SQP_QP},
                                  {"bilinear", zvtest::buildBilinearQp, 0, 0, CLONE_NONE},
                                  {"bilinear presolved", zvtest::buildBilinearQp, 1, 0, CLONE_NONE},
                                  {"bilinear as an SQP sub-problem", zvtest::buildBilinearQp, 0, 0, CLONE_SQP_QP}};
  for (const QpCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zc->options.presolve = c.presolve;
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
    zc->cloneKind = c.kind;
    c.build(zc.get());
    prepareModel(zc.get());
    ASSERT_EQ(presolveAnalyze(zc.get()), 1);
    EXPECT_EQ(zc->pre_isQuadratic, 1);
    EXPECT_EQ(zc->convexFlag, c.convex);
    // The constraints of a QP are linear; nothing is recorded per part.
    EXPECT_EQ(zc->convexConstraintsFlag, 1);
    EXPECT_EQ(zc->objConvexity, -1);
    int32_t flag = -7;
    EXPECT_EQ(checkConvexity(zc.get(), 0, &flag), c.convex);
    EXPECT_EQ(flag, 1);
  }
}

}  // namespace
}  // namespace presolvetest
