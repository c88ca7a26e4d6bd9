// Which parts of a quadratic model the non-convex start-point model keeps,
// lifts, leaves out or penalises, by mode.
#include <vector>

#include "auglag/ncvx_terms.h"
#include "linalg/random.h"
#include "ncvx_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

constexpr double kTol = 1e-12;

// The parent builders of the cases.
void convexObjective(ZV_context *zc) {  // x0^2 + x1^2 + x0 x1
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 1, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 1, 1.0), 0);
}

void convexConstraint(ZV_context *zc) {  // min x0 s.t. x0^2 + x1^2 + x0 x1 + 0.5 x1 <= 1
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 1, 0.5), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 1, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 1, 1.0), 0);
}

void product(ZV_context *zc) { ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 1, 1.0), 0); }

struct ClassCase {
  const char *what;
  std::vector<double> lo, up;
  void (*build)(ZV_context *);
  int mode;
  int blas;
  int64_t kObj, kCon, pairs, rows;
};

TEST(NcvxClassify, ModesKeepLiftOrPenaliseTheParts) {
  const double inf = kNcvxInf;
  const std::vector<double> box0{-1, -1}, box1{1, 1};
  const std::vector<double> halfLo{0, -inf}, halfUp{inf, 0};  // x0 >= 0, x1 <= 0
  const ClassCase cases[] = {
      {"convex objective, mode 1: lifted", box0, box1, convexObjective, NCVX_LINEAR, 1, 3, 0, 0, 4},
      {"convex objective, mode 2: whole", box0, box1, convexObjective, NCVX_HYBRID, 1, 0, 0, 0, 0},
      {"convex objective, mode 3: whole", box0, box1, convexObjective, NCVX_PENALTY, 1, 0, 0, 0, 0},
      {"convex objective, mode 4: whole", box0, box1, convexObjective, NCVX_CVXQUAD, 1, 0, 0, 0, 0},
      {"convex constraint, mode 1: lifted", box0, box1, convexConstraint, NCVX_LINEAR, 1, 0, 3, 0, 4},
      {"convex constraint, mode 2: whole", box0, box1, convexConstraint, NCVX_HYBRID, 1, 0, 0, 0, 0},
      {"convex constraint, mode 3: whole", box0, box1, convexConstraint, NCVX_PENALTY, 1, 0, 0, 0, 0},
      {"convex constraint, mode 4: whole", box0, box1, convexConstraint, NCVX_CVXQUAD, 1, 0, 0, 0, 0},
      {"product without an envelope side, mode 1: left out", halfLo, halfUp, product, NCVX_LINEAR, 1, 0, 0, 0, 0},
      {"product without an envelope side, mode 4: left out", halfLo, halfUp, product, NCVX_CVXQUAD, 0, 0, 0, 0, 0},
      {"product without an envelope side, mode 2: paired", halfLo, halfUp, product, NCVX_HYBRID, 1, 1, 0, 1, 0},
      {"product without an envelope side, mode 3: paired", halfLo, halfUp, product, NCVX_PENALTY, 1, 1, 0, 1, 0},
      {"bounded product, mode 2: envelope", box0, box1, product, NCVX_HYBRID, 1, 1, 0, 0, 4},
      {"bounded product, mode 3: paired", box0, box1, product, NCVX_PENALTY, 1, 1, 0, 1, 0},
  };
  int32_t seed = 11;
  for (const ClassCase &c : cases) {
    SCOPED_TRACE(c.what);
    NcvxParent parent(c.lo, c.up);
    c.build(parent.get());
    parent.prepare(c.mode, c.blas);
    NcvxClone clone(parent.get());
    const NcvxBuildCounts &k = clone.counts();
    EXPECT_EQ(k.kObj, c.kObj);
    EXPECT_EQ(k.kCon, c.kCon);
    EXPECT_EQ(k.penaltyPairs, c.pairs);
    EXPECT_EQ(k.envelopeRows, c.rows);
    EXPECT_EQ(clone.n(), 2 + c.kObj + c.kCon);
    EXPECT_EQ(clone.m(), parent.get()->app_m + c.pairs + c.rows);
    if (c.kObj + c.kCon + c.pairs + c.rows > 0) continue;
    // Nothing lifted: the kept parts are the parent's, value for value.
    for (int trial = 0; trial < 5; ++trial) {
      const std::vector<double> x = ncvxRandomPoint(&seed, 2);
      // A left-out product leaves no objective at all.
      EXPECT_NEAR(clone.f(x), c.build == product ? 0.0 : parent.f(x), kTol);
      if (parent.get()->app_m > 0) {
        EXPECT_NEAR(clone.c(x)[0], parent.c(x)[0], kTol);
      }
    }
  }
}

// min (or max) 2 x0 + 3 x1 with x0 <= 1 and x1 >= 0: a term that pushes its
// variable towards an infinite bound is left out in every mode.
TEST(NcvxClassify, LinearObjectiveTermsTowardsAnInfiniteBoundAreLeftOut) {
  const double inf = kNcvxInf;
  for (int goal : {0, 1}) {
    for (int mode = NCVX_LINEAR; mode <= NCVX_CVXQUAD; ++mode) {
      SCOPED_TRACE(100 * goal + mode);
      NcvxParent parent({-inf, 0}, {1, inf});
      ASSERT_EQ(ZV_add_obj_linear_struct(parent.get(), 2, std::vector<int>{0, 1}.data(),
                                         std::vector<double>{2.0, 3.0}.data()),
                0);
      ASSERT_EQ(ZV_set_obj_goal(parent.get(), goal), 0);
      parent.prepare(mode, 1);
      NcvxClone clone(parent.get());
      ASSERT_EQ(clone.n(), 2);
      EXPECT_NEAR(clone.objCoef(0), goal == 0 ? 0.0 : 2.0, kTol);
      EXPECT_NEAR(clone.objCoef(1), goal == 0 ? 3.0 : 0.0, kTol);
      EXPECT_EQ(clone.get()->objGoal, goal);
    }
  }
}

// A square of the right sign in a non-convex part stays a square in modes 2
// to 4 and is lifted in mode 1: min -x0 x1 + x0^2 on [0, 1]^2 (indefinite),
// with blas off so mode 4 does not convexify.
TEST(NcvxClassify, ConvexSquaresOfNonConvexPartsStayInModesTwoToFour) {
  for (int mode = NCVX_LINEAR; mode <= NCVX_CVXQUAD; ++mode) {
    SCOPED_TRACE(mode);
    NcvxParent parent({0, 0}, {1, 1});
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 1, -3.0), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 0, 1.0), 0);
    parent.prepare(mode, 0);
    NcvxClone clone(parent.get());
    const bool kept = mode != NCVX_LINEAR;
    EXPECT_EQ(clone.counts().kObj, kept ? 1 : 2);
    EXPECT_EQ(clone.counts().objConvex, 0);
    const std::vector<double> x = clone.point({0.5, 0.0});
    EXPECT_NEAR(clone.f(x), kept ? 0.25 : 0.0, kTol);
  }
}

}  // namespace
}  // namespace altest
