// Convexified quadratic parts of the non-convex start-point model: the
// positive part stays, each negative eigenvalue becomes a cone variable, and
// together they give back the part's quadratic form.
#include <cmath>
#include <vector>

#include "auglag/ncvx_convexify.h"
#include "auglag/ncvx_terms.h"
#include "context/clone.h"
#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "ncvx_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace altest {
namespace {

constexpr double kTol = 1e-9;

// The coefficient belongs to the product v1 v2 as written in the form, not to a Hessian entry:
// {-1, 0, 0, -2.0} is the objective term -2 x0^2.
struct Term {
  int con;  // -1 for the objective
  int v1, v2;
  double c;
};

// A failing ASSERT returns from this helper only, not from the test that called it. Terms with con
// >= 0 need their constraint to exist already.
void addTerms(ZV_context *zc, const std::vector<Term> &terms) {
  for (const Term &t : terms) {
    if (t.con < 0) {
      ASSERT_EQ(ZV_add_obj_quadratic_term(zc, t.v1, t.v2, t.c), 0);
    } else {
      ASSERT_EQ(ZV_add_con_quadratic_term(zc, t.con, t.v1, t.v2, t.c), 0);
    }
  }
}

// One cone of the clone: its variable t, its row and its direction v.
struct Cone {
  int t;
  int row;
  std::vector<double> v;  // over all parent variables
};

// Reads each cone as the norm of (1 - t, 2 v'x), where variables numbered n and above are cone
// variables and the rest are the parent's. The second component carries 2 v, hence the factor 0.5.
// Entries outside this pattern may be stored, but only with the value zero.
std::vector<Cone> conesOf(const NcvxClone &clone, int n) {
  std::vector<Cone> cones;
  const ModelInstance *m = clone.get()->model;
  for (int k = 0; k < m->nL2Norms; ++k) {
    const L2NormStructure *s = m->l2Norms[k];
    Cone cone{-1, s->con, std::vector<double>(static_cast<size_t>(n), 0.0)};
    EXPECT_EQ(s->dim, 2);
    for (int64_t e = 0; e < s->nnz; ++e) {
      const int j = s->varIndex[e];
      if (j >= n) {
        cone.t = j;
        EXPECT_EQ(s->coefs[e], s->rowIndex[e] == 0 ? -1.0 : 0.0);
      } else if (s->rowIndex[e] == 1) {
        cone.v[static_cast<size_t>(j)] = 0.5 * s->coefs[e];
      } else {
        EXPECT_EQ(s->coefs[e], 0.0);
      }
    }
    EXPECT_EQ(s->constants[0], 1.0);
    EXPECT_EQ(s->constants[1], 0.0);
    cones.push_back(cone);
  }
  return cones;
}

// Runs over the length of a, so b must be at least as long.
double dot(const std::vector<double> &a, const std::vector<double> &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// The target's value in the clone at (x, t = 0) plus sum_j a_j (v_j'x)^2,
// a_j its coefficient of t_j, equals the parent's quadratic form at x; and
// each cone row is active at t = (v'x)^2.
void expectFormRebuilt(const NcvxParent &parent, const NcvxClone &clone, int target, double boundSize) {
  const int n = parent.get()->app_n;
  const std::vector<Cone> cones = conesOf(clone, n);
  int32_t seed = 3;
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<double> x = ncvxRandomPoint(&seed, n);
    // Padding with zeros sets all cone variables to 0, so the first value of rebuilt holds only
    // the part that stayed quadratic.
    std::vector<double> z = clone.point(x);
    double rebuilt = target < 0 ? clone.f(z) : clone.c(z)[static_cast<size_t>(target)];
    for (const Cone &cone : cones) {
      // The weight of t is the eigenvalue that was split off, so adding a (v'x)^2 restores what
      // the cone variable stands for. Eigenvectors are unique only up to sign, and not even that
      // for a repeated eigenvalue, so the sum is compared and not the directions.
      const double a = target < 0 ? clone.objCoef(cone.t) : clone.rowCoef(target, cone.t);
      const double vx = dot(cone.v, x);
      rebuilt += a * vx * vx;
      z[static_cast<size_t>(cone.t)] = vx * vx;
      // With t = (v'x)^2 the norm of (1 - t, 2 v'x) is 1 + t, and the row's linear part takes t
      // off again. For v'x = 0.5, t is 0.25, the norm of (0.75, 1) is 1.25 and the row is 1. A
      // larger t is feasible and a smaller one is not.
      EXPECT_NEAR(clone.c(z)[static_cast<size_t>(cone.row)], 1.0, kTol);
      z[static_cast<size_t>(cone.t)] = 0.0;
    }
    const double original = target < 0 ? parent.f(x) : parent.c(x)[static_cast<size_t>(target)];
    EXPECT_NEAR(rebuilt, original, kTol);
  }
  for (const Cone &cone : cones) {
    // For a unit v, (v'x)^2 is at most the squared length of x, so the sum of the largest squares
    // within the variable bounds is a valid upper bound for t.
    EXPECT_NEAR(dot(cone.v, cone.v), 1.0, kTol);
    EXPECT_EQ(clone.lo(cone.t), 0.0);
    EXPECT_EQ(clone.up(cone.t), boundSize);
    EXPECT_EQ(clone.conUp(cone.row), 1.0);
  }
}

// Empty conLo and conUp mean a model without constraints; otherwise both hold the bounds of row 0.
// The number of cones is the number of eigenvalues with the wrong sign: negative ones for a
// minimised objective or an upper-bounded row, positive ones for a maximised objective or a
// lower-bounded row. The same indefinite matrix therefore gives two cones when minimised and one
// when maximised.
struct FormCase {
  const char *what;
  int goal;
  std::vector<double> conLo, conUp;
  std::vector<Term> terms;
  int target;
  int cones;
  bool noQuadratic;  // no positive eigenvalue
};

TEST(NcvxConvexify, TheSplitFormAddsUpToTheOriginal) {
  const double inf = kNcvxInf;
  // The matrix J - 2.5 I (J all ones but 2 on the diagonal): eigenvalues
  // 1.5, -1.5, -1.5.
  const std::vector<Term> indefinite{{-1, 0, 0, -0.5}, {-1, 1, 1, -0.5}, {-1, 2, 2, -0.5},
                                     {-1, 0, 1, 2.0},  {-1, 1, 2, 2.0},  {-1, 0, 2, 2.0}};
  const FormCase cases[] = {
      {"indefinite objective", 0, {}, {}, indefinite, -1, 2, false},
      {"indefinite objective, maximised", 1, {}, {}, indefinite, -1, 1, false},
      {"concave objective: cones only", 0, {}, {}, {{-1, 0, 0, -2.0}, {-1, 1, 1, -1.0}, {-1, 0, 1, 0.5}}, -1, 2,
       true},
      {"upper-bounded constraint", 0, {-inf}, {1.0}, {{0, 0, 1, 1.0}, {0, 1, 2, 1.0}, {0, 2, 2, 1.0}}, 0, 1, false},
      {"lower-bounded constraint", 0, {-1.0}, {inf}, {{0, 0, 1, 1.0}, {0, 2, 2, -1.0}, {0, 1, 1, 2.0}}, 0, 1, false},
  };
  for (const FormCase &c : cases) {
    SCOPED_TRACE(c.what);
    NcvxParent parent({-1, -2, -1}, {1, 1, 2});  // boundSize 1 + 4 + 4
    ZV_context *zc = parent.get();
    // The row has to be there before addTerms refers to it.
    if (!c.conLo.empty()) {
      ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
      ASSERT_EQ(ZV_set_con_lobnd(zc, 0, c.conLo[0]), 0);
      ASSERT_EQ(ZV_set_con_upbnd(zc, 0, c.conUp[0]), 0);
    }
    addTerms(zc, c.terms);
    ASSERT_EQ(ZV_set_obj_goal(zc, c.goal), 0);
    parent.prepare(NCVX_CVXQUAD, 1);
    NcvxClone clone(parent.get());
    EXPECT_EQ(clone.counts().kObj + clone.counts().kCon, 0) << "nothing is lifted";
    EXPECT_EQ(clone.counts().objConvexified, c.target < 0 ? 1 : 0);
    ASSERT_EQ(clone.get()->model->nL2Norms, c.cones);
    EXPECT_EQ(clone.n(), 3 + c.cones);
    expectFormRebuilt(parent, clone, c.target, 9.0);
    // When every non-zero eigenvalue goes into a cone, no quadratic term may remain in the clone.
    EXPECT_EQ(clone.get()->model->nHessNnz == 0, c.noQuadratic);
  }
}

// -x0^2 - x1^2 (stored -2, objScale 2): unbounded cone variables are charged
// objScale in the objective, bounded ones are not.
TEST(NcvxConvexify, ConeVariablesAreBoundedOrPenalised) {
  const double inf = kNcvxInf;
  for (bool bounded : {true, false}) {
    SCOPED_TRACE(bounded);
    // A single infinite bound, here on x1, is enough to leave both cone variables without an upper
    // bound.
    NcvxParent parent({-1, -2}, {1, bounded ? 1.0 : inf});
    addTerms(parent.get(), {{-1, 0, 0, -1.0}, {-1, 1, 1, -1.0}});
    parent.prepare(NCVX_CVXQUAD, 1);
    NcvxClone clone(parent.get());
    ASSERT_EQ(clone.n(), 4);
    EXPECT_EQ(clone.get()->model->nHessNnz, 0);
    for (int t = 2; t < 4; ++t) {
      // Both eigenvalues are -1, so t enters the objective with -1. The cone row limits t only
      // from below, so without an upper bound the minimum would run off to minus infinity; the
      // charge of 2 turns the coefficient into +1.
      EXPECT_NEAR(clone.objCoef(t), bounded ? -1.0 : -1.0 + 2.0, kTol);
      EXPECT_EQ(clone.lo(t), 0.0);
      if (bounded) {
        EXPECT_EQ(clone.up(t), 1.0 + 4.0);
      } else {
        EXPECT_GE(clone.up(t), 1e20);
      }
    }
  }
}

// An indefinite objective in mode 4 is convexified on the platform back end
// and lifted on the built-in one.
TEST(NcvxConvexify, OnlyThePlatformBackEndConvexifies) {
  // The form x0 x1 has eigenvalues 0.5 and -0.5, so convexifying gives exactly one cone and
  // lifting gives exactly one new variable. That lets the loop value double as the expected count.
  for (int blas : {0, 1}) {
    SCOPED_TRACE(blas);
    NcvxParent parent({-1, -1}, {1, 1});
    addTerms(parent.get(), {{-1, 0, 1, 1.0}});
    parent.prepare(NCVX_CVXQUAD, blas);
    NcvxClone clone(parent.get());
    EXPECT_EQ(clone.counts().objConvexified, blas);
    EXPECT_EQ(clone.counts().kObj, 1 - blas);
    EXPECT_EQ(clone.get()->model->nL2Norms, blas);
  }
}

// Direct calls on an empty clone of n variables.
class DirectConvexify : public ::testing::Test {
 protected:
  // The form has the matrix [[2, 0.5], [0.5, 2]] with eigenvalues 1.5 and 2.5. The clone starts
  // without the parent's variables, so they are added before the builder is used, and nVars and
  // nCons start at the clone's sizes.
  void SetUp() override {
    addTerms(parent.get(), {{-1, 0, 0, 2.0}, {-1, 1, 1, 2.0}, {-1, 0, 1, 1.0}});  // convex
    parent.prepare(NCVX_CVXQUAD, 1);
    clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NCVX_QCQP_INIT);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(ZV_add_vars(clone, 2, nullptr), 0);
    builder.zc = clone;
  }
  // Runs before the parent member is destroyed, so the clone goes first.
  void TearDown() override { ZV_free(&clone); }

  NcvxParent parent{{-1, -1}, {1, 1}};
  ZV_context *clone = nullptr;
  NcvxBuilder builder{nullptr};
  int32_t nVars = 2, nCons = 0;
};

TEST_F(DirectConvexify, OnlyPositiveEigenvaluesGiveTheWholeMatrixBack) {
  const NcvxModel v = ncvxModelOf(parent.get());
  // The third argument is 0 although the form is convex; with 1 the call would refuse the part, as
  // the next test checks, and the split would not run.
  EXPECT_EQ(ncvxConvexifyObjective(v, builder, 0, kNcvxConvexifyTermLimit, &nVars, &nCons, 2.0, 2.0), 1);
  EXPECT_EQ(clone->model->nHessNnz, 4) << "a full 2 x 2 term list";
  EXPECT_EQ(clone->model->nL2Norms, 0);
  EXPECT_EQ(nVars, 2);
  EXPECT_EQ(nCons, 0);
  zvtest::finalizeAsSolve(clone);
  int32_t seed = 5;
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<double> x = ncvxRandomPoint(&seed, 2);
    double f = 0.0;
    evalQuadraticFC(clone->model->quadratic, x.data(), &f, nullptr);
    EXPECT_NEAR(f, parent.f(x), kTol);
  }
}

TEST_F(DirectConvexify, RefusedPartsAddNothing) {
  const NcvxModel v = ncvxModelOf(parent.get());
  // The parent's objective has three terms, one more than the limit of 2 given here.
  EXPECT_EQ(ncvxConvexifyObjective(v, builder, 0, 2, &nVars, &nCons, 2.0, 2.0), 0) << "beyond the term limit";
  EXPECT_EQ(ncvxConvexifyObjective(v, builder, 1, kNcvxConvexifyTermLimit, &nVars, &nCons, 2.0, 2.0), 0)
      << "a convex objective";
  // The view v was taken before this change, and the call must still see the new back end. This
  // case comes last because the setting would make the other calls refuse for the wrong reason.
  parent.get()->blasSelection = 0;
  EXPECT_EQ(ncvxConvexifyObjective(v, builder, 0, kNcvxConvexifyTermLimit, &nVars, &nCons, 2.0, 2.0), 0)
      << "the built-in back end";
  EXPECT_EQ(clone->model->nHessNnz, 0);
  EXPECT_EQ(clone->app_n, 2);
}

// Two terms of one pair in the store add up in the matrix: x0 x1 twice is
// 2 x0 x1, split into a positive part and one cone.
TEST_F(DirectConvexify, TermsOfOnePairAddUp) {
  // This hand-made store replaces the parent's terms in v, while the rest of v still describes the
  // parent. It only points at these local arrays, which must outlive the call. Both terms lie in
  // the objective range [0, 2), and no constraint terms follow.
  int32_t v1[2] = {0, 0}, v2[2] = {1, 1}, cons[2] = {-1, -1};
  double coefs[2] = {1.0, 1.0};
  int64_t objRange[2] = {0, 2}, conStarts[1] = {2};
  QuadraticStore store{};
  store.nTerms = store.nObjTerms = 2;
  store.coefs = coefs;
  store.vars1 = v1;
  store.vars2 = v2;
  store.cons = cons;
  store.objRange = objRange;
  store.conStarts = conStarts;
  NcvxModel v = ncvxModelOf(parent.get());
  v.q = &store;
  // The matrix is [[0, 1], [1, 0]] with eigenvalues 1 and -1, so 2 x0 x1 = (x0 + x1)^2 / 2 - (x0 -
  // x1)^2 / 2. At (1, 2) that is 4.5 - 0.5 = 4. Keeping just one of the two terms would give half
  // of this.
  ASSERT_EQ(ncvxConvexifyObjective(v, builder, 0, kNcvxConvexifyTermLimit, &nVars, &nCons, 2.0, 2.0), 1);
  EXPECT_EQ(nVars, 3);
  EXPECT_EQ(nCons, 1);
  zvtest::finalizeAsSolve(clone);
  ASSERT_EQ(clone->model->nL2Norms, 1);
  const L2NormStructure *s = clone->model->l2Norms[0];
  std::vector<double> dir(2, 0.0);
  for (int64_t e = 0; e < s->nnz; ++e) {
    if (s->rowIndex[e] == 1 && s->varIndex[e] < 2) dir[static_cast<size_t>(s->varIndex[e])] = 0.5 * s->coefs[e];
  }
  int32_t seed = 9;
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<double> x = ncvxRandomPoint(&seed, 2);
    std::vector<double> z{x[0], x[1], 0.0}, c(1, 0.0);
    double f = 0.0;
    evalQuadraticFC(clone->model->quadratic, z.data(), &f, c.data());
    double tCoef = 0.0;
    // Evaluating at x = 0 and t = 1 yields the objective coefficient of t; what the call writes to
    // c is not used.
    evalLinearFC(clone->model->linear, std::vector<double>{0.0, 0.0, 1.0}.data(), &tCoef, c.data());
    const double vx = dir[0] * x[0] + dir[1] * x[1];
    EXPECT_NEAR(f + tCoef * vx * vx, 2.0 * x[0] * x[1], kTol);
  }
}

}  // namespace
}  // namespace altest
