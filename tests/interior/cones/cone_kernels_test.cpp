// The cone kernels and step lengths on small stacked cone vectors with
// known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_steplength.h"
#include "linalg/random.h"
#include "support/test_support.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

constexpr double kTol = 1e-13;

// Cones of the given sizes in the barrier block, with the kernel vectors
// allocated and s, z pointing at the caller's vectors.
ConeData &setCones(ZV_context *zc, const std::vector<int32_t> &sizes, double *s = nullptr, double *z = nullptr) {
  BarrierState *bs = ensureBarrierState(zc);
  ConeData &cd = bs->cones;
  cd.numCones = static_cast<int32_t>(sizes.size());
  allocInts(zc, &cd.coneStart, sizes.size() + 1);
  cd.coneStart[0] = 0;
  for (size_t i = 0; i < sizes.size(); ++i) cd.coneStart[i + 1] = cd.coneStart[i] + sizes[i];
  cd.coneDim = cd.coneStart[sizes.size()];
  for (double **p : {&cd.coneW, &cd.coneSqrtS, &cd.coneSqrtW, &cd.coneIdentity}) allocDoubles(zc, p, cd.coneDim);
  allocDoubles(zc, &cd.coneDetW, sizes.size());
  cd.coneS = s;
  cd.coneZ = z;
  bs->fracToBoundary = 0.995;
  return cd;
}

void expectNear(const Vec &got, const Vec &want, double tol = kTol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << "entry " << k;
}

// A point strictly inside each cone: random rows, t row above their norm.
Vec interiorPoint(const ConeData &cd, int32_t *state) {
  Vec x(cd.coneDim);
  for (int32_t i = 0; i < cd.numCones; ++i) {
    double norm2 = 0.0;
    for (int32_t r = cd.coneStart[i] + 1; r < cd.coneStart[i + 1]; ++r) {
      x[r] = 2.0 * randomUniform(state) - 1.0;
      norm2 += x[r] * x[r];
    }
    x[cd.coneStart[i]] = std::sqrt(norm2) + 0.1 + randomUniform(state);
  }
  return x;
}

TEST(ConeKernels, AlgebraOfSingleBlocks) {
  ContextFixture zc;
  setCones(zc.get(), {3});
  Vec x{2.0, 1.0, 0.0}, det(1), inv(3), root(3), square(3);
  SOConeDet(zc.get(), x.data(), det.data());
  EXPECT_NEAR(det[0], 3.0, kTol);
  SOConeInv(zc.get(), x.data(), inv.data());
  expectNear(inv, {2.0 / 3.0, -1.0 / 3.0, 0.0});
  SOConeSqrt(zc.get(), x.data(), root.data(), 0);
  const double barNorm = std::hypot(root[1], root[2]);
  EXPECT_NEAR(root[0] + barNorm, std::sqrt(3.0), kTol);
  EXPECT_NEAR(root[0] - barNorm, 1.0, kTol);
  SOConeProduct(zc.get(), root.data(), root.data(), square.data());
  expectNear(square, x);

  // A block without rows' direction takes the first unit vector.
  Vec t{4.0, 0.0, 0.0}, r(3), ri(3);
  SOConeSqrt(zc.get(), t.data(), r.data(), 0);
  SOConeSqrt(zc.get(), t.data(), ri.data(), 1);
  expectNear(r, {2.0, 0.0, 0.0});
  expectNear(ri, {0.5, 0.0, 0.0});
}

// At the identity the scaling point is e and every scaling product is the identity map.
TEST(ConeKernels, ScalingAtTheIdentity) {
  ContextFixture zc;
  Vec s{1, 0, 0, 1, 0, 0, 0}, z = s;
  ConeData &cd = setCones(zc.get(), {3, 4}, s.data(), z.data());
  SOConeScalingPoint(zc.get());
  expectNear(Vec(cd.coneW, cd.coneW + 7), s);
  expectNear(Vec(cd.coneDetW, cd.coneDetW + 2), {1.0, 1.0});
  const Vec p{0.3, -1.0, 2.0, 5.0, 0.25, -0.5, 4.0};
  for (auto product : {SOConeMultiplyToP2Inv, SOConeMultiplyToP2, SOConeMultiplyToPInv, SOConeMultiplyToP}) {
    Vec q(7, 9.0);
    product(zc.get(), p.data(), q.data());
    expectNear(q, p);
  }
}

// P(w) z = s, P(w^-1) s = z, and P(w^(1/2)) P(w^(-1/2)) is the identity,
// for random interior s and z in cones of several sizes; the parallel
// loops give the serial results.
TEST(ConeKernels, NesterovToddScalingOfRandomInteriorPoints) {
  ContextFixture zc;
  Vec s, z;
  ConeData &cd = setCones(zc.get(), {2, 3, 5, 4});
  int32_t state = 12345;
  s = interiorPoint(cd, &state);
  z = interiorPoint(cd, &state);
  cd.coneS = s.data();
  cd.coneZ = z.data();
  std::vector<Vec> results;
  for (int parallel : {0, 1}) {
    cd.parallel = parallel;
    cd.numThreads = 4;
    cd.blasThreads = 1;
    SOConeScalingPoint(zc.get());
    Vec ws(cd.coneDim), zs(cd.coneDim), half(cd.coneDim), back(cd.coneDim);
    SOConeMultiplyToP2Inv(zc.get(), z.data(), ws.data());
    expectNear(ws, s, 1e-12);
    SOConeMultiplyToP2(zc.get(), s.data(), zs.data());
    expectNear(zs, z, 1e-12);
    SOConeMultiplyToP(zc.get(), s.data(), half.data());
    SOConeMultiplyToPInv(zc.get(), half.data(), back.data());
    expectNear(back, s, 1e-12);
    Vec w(cd.coneW, cd.coneW + cd.coneDim);
    w.insert(w.end(), half.begin(), half.end());
    results.push_back(w);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(ConeSteplength, MaximumStepAndCenterCut) {
  ContextFixture zc;
  setCones(zc.get(), {3});
  const Vec e{1.0, 0.0, 0.0};
  struct Case {
    Vec dx;
    double alpha;
  };
  for (const Case &c : {Case{{-1.0, 0.0, 0.0}, 0.995}, Case{{0.0, 2.0, 0.0}, 0.995 / 2.0},
                        Case{{2.0, 1.0, -1.0}, 1.0}}) {
    double alpha = -1.0;
    EXPECT_EQ(SOConeMaxSteplength(zc.get(), e.data(), c.dx.data(), &alpha), 0);
    EXPECT_NEAR(alpha, c.alpha, kTol);
  }
  // Full steps are never cut; steps ending near the boundary are cut twice.
  zc->barrierState->mu = 1000.0;
  const Vec dx{-0.9, 0.0, 0.0};
  double aP = 1.0, aD = 1.0;
  SOConeSteplengthCenterCut(zc.get(), e.data(), dx.data(), &aP, e.data(), dx.data(), &aD);
  EXPECT_EQ(aP, 1.0);
  EXPECT_EQ(aD, 1.0);
  aP = aD = 0.5;
  SOConeSteplengthCenterCut(zc.get(), e.data(), dx.data(), &aP, e.data(), dx.data(), &aD);
  EXPECT_EQ(aP, 0.125);
  EXPECT_EQ(aD, 0.125);
}

TEST(ConeSteplength, RepairsAndComplementarity) {
  ContextFixture zc;
  setCones(zc.get(), {3, 3, 3});
  Vec y{-1.0, 3.0, 4.0, 5.0, 3.0, 4.0, 6.0, 3.0, 4.0};
  SOConeSetInfeasibleToZero(zc.get(), y.data());
  expectNear(y, {5.0, 3.0, 4.0, 5.0, 3.0, 4.0, 6.0, 3.0, 4.0});
  SOConeShiftByMargin(zc.get(), y.data(), 1.0);
  const double root26 = std::sqrt(26.0);
  expectNear(y, {root26, 3.0, 4.0, root26, 3.0, 4.0, 6.0, 3.0, 4.0});

  BarrierState *bs = zc->barrierState;
  bs->numEqRows = 1;
  bs->numIneqRows = 1;
  Vec s{1, 0, 0, 1, 0, 0, 1, 0, 0}, multipliers{7.0, 7.0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  bs->cones.coneS = s.data();
  double error = 0.25;
  updateSOConeCompErr(zc.get(), multipliers.data(), &error);
  EXPECT_EQ(error, 1.0);
}

TEST(ConeKernels, NoConesLeaveTheirArgumentsAlone) {
  ContextFixture zc;
  setCones(zc.get(), {});
  Vec x{4.0, 1.0}, out{9.0, 9.0};
  SOConeDet(zc.get(), x.data(), out.data());
  SOConeInv(zc.get(), x.data(), out.data());
  SOConeSqrt(zc.get(), x.data(), out.data(), 1);
  SOConeMultiplyToP2(zc.get(), x.data(), out.data());
  SOConeSetInfeasibleToZero(zc.get(), out.data());
  EXPECT_EQ(out, (Vec{9.0, 9.0}));
  double alpha = 0.0;
  SOConeMaxSteplength(zc.get(), x.data(), x.data(), &alpha);
  EXPECT_EQ(alpha, 1.0);
}

// Thread choice of the kernel set-up: a request above 1 runs the loops in
// parallel with that many threads, the default with few cones serially.
TEST(ConeKernels, SetUpStartsAtTheIdentityAndChoosesThreads) {
  for (int requested : {0, 4}) {
    SCOPED_TRACE(requested);
    ContextFixture zc;
    ConeData &cd = setCones(zc.get(), {3, 2, 2});
    zc->options.conic_numthreads = requested;
    BarrierState *bs = zc->barrierState;
    Vec x(2 + 7, 5.0), lambda(1 + 7, 5.0);
    bs->x = x.data();
    bs->lambda = lambda.data();
    bs->numVars = 2;
    bs->numEqRows = 1;
    initSOConeConsStuff(zc.get());
    EXPECT_EQ(Vec(x.begin() + 2, x.end()), (Vec{1, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Vec(lambda.begin() + 1, lambda.end()), (Vec{1, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(x[0], 5.0);
    EXPECT_EQ(lambda[0], 5.0);
    EXPECT_EQ(cd.coneReady, 1);
    EXPECT_EQ(cd.parallel, requested > 1 ? 1 : 0);
    EXPECT_EQ(cd.numThreads, requested > 1 ? requested : 1);
    bs->x = bs->lambda = nullptr;
  }
}

}  // namespace
