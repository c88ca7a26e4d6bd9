// Solves with the factored barrier systems: the unreduced system with slacks
// solved on every form, content, storage and back end; the refinement rules
// (made exact by scaling the stored matrix after the factorisation, so that
// each pass leaves the residual |1 - f|^k); the diagonal shortcut; NaN
// handling; and mode-1 solves from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "activeset/quasinewton/lbfgs.h"
#include "activeset/quasinewton/quasi_newton_memory.h"
#include "interior/state/barrier_state.h"
#include "linsys/aug_assembly.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_solve.h"
#include "linsys_fixtures.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

constexpr int kNormal = ZV_BAR_LINSYS_STORAGE_NORMAL;
constexpr int kShared = ZV_BAR_LINSYS_STORAGE_LOWMEM;
constexpr int kHost = -1;

// A host linear solver: solves densely with the matrix of its last
// factorisation; counts the solves; can spoil the first solution entry.
struct DenseHost {
  int n = 0;
  Vec a;
  int solves = 0;
  bool nanEntry = false;
};

int denseHost(ZV_context_ptr, LinsolverRequest *r, LinsolverResult *result, void *user) {
  DenseHost &h = *static_cast<DenseHost *>(user);
  if (r->phase == LINSOLVER_TASK_FACTOR) {
    h.n = r->size;
    h.a = linsys_test::denseFromRequest(*r);
    result->negeig = 0;
  } else if (r->phase == LINSOLVER_TASK_SOLVE) {
    Vec x = linsys_test::denseSolve(h.a, Vec(r->rhs, r->rhs + h.n));
    if (h.nanEntry) x[0] = std::numeric_limits<double>::quiet_NaN();
    std::copy(x.begin(), x.end(), result->solution);
    ++h.solves;
  }
  return 0;
}

// Which system a case factors and solves.
enum class Content { kKkt, kAug };

struct SolveCase {
  int backEnd;  // ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57, ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA86 or kHost
  int form;
  int storage;
  Content content;
};

// Solves the barrier example in the barrier slot with the case's settings;
// body runs on the factored system (slack block λs, δ at most the MA57 floor).
void runCase(const SolveCase &s, DenseHost *host, const zvtest::IntSettings &extra,
             const std::function<void(ZV_context *)> &body, const std::function<void(ZV_context *)> &build = nullptr) {
  ContextFixture zc;
  build ? build(zc.get()) : zvtest::buildBarrierExample(zc.get());
  if (s.backEnd == kHost) {
    ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), denseHost, host), 0);
  }
  zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, s.backEnd == kHost ? ZV_LINSOLVER_MA57 : s.backEnd},
                               {ZV_PARAM_BAR_LINSYS_STORAGE, s.storage},
                               {ZV_PARAM_BAR_LINSYS, s.form},
                               {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
    zvtest::layOutBarrier(z);
    zvtest::seedBarrierValues(z);
    BarrierState *bs = z->barrierState;
    for (int32_t i = 0; i < bs->numSlacks; ++i) {
      const int32_t pos = i < bs->numIneqRows ? bs->numVars + i : bs->numVars + bs->numIneqRows + (i - bs->numIneqRows);
      const double sv = bs->x[pos];
      bs->slackDiag[i] = sv * sv / bs->slackDiagInv[i];  // λ s
    }
    ASSERT_EQ(bs->linsysShared, s.storage == kShared ? 1 : 0);
    const bool augOwn = s.content == Content::kAug && s.storage == kNormal;
    if (augOwn) {
      bs->augAnalysisDue = 1;
      formaug(z);
      ASSERT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
    } else {
      bs->kktHoldsAug = s.content == Content::kAug ? 1 : 0;
      bs->kktNeedAnalysis = 1;
      barrierKKTform(z, 1);
      ASSERT_EQ(barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1), LINSYS_FACTOR_USABLE);
    }
    ASSERT_LE(bs->regDelta, 1e-14);
    ASSERT_LE(bs->regDeltaEq, 1e-14);
    ASSERT_LE(bs->regDeltaAug, 1e-14);
    body(z);
  });
  EXPECT_EQ(rc, 0);
}

// The unreduced system over all primal entries and rows, without δ.
Vec unreducedMatrix(const ZV_context *z, bool aug) {
  const BarrierState *bs = z->barrierState;
  const int nv = bs->numVars, np = bs->numPrimal, size = np + bs->numDual;
  Vec m(static_cast<size_t>(size) * size, 0.0);
  auto at = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * size + j]; };
  for (int j = 0; j < nv; ++j) at(j, j) = aug ? 1.0 : bs->hessShift;
  if (!aug) {
    for (int64_t k = 0; k < z->pre_nnzH; ++k) {
      const int i = z->pre_hessIndexVars1[k], j = z->pre_hessIndexVars2[k];
      at(i, j) += z->pre_hess[k];
      if (i != j) at(j, i) += z->pre_hess[k];
    }
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int pos = i < bs->numIneqRows ? nv + i : nv + bs->numIneqRows + (i - bs->numIneqRows);
    at(pos, pos) = aug ? 1.0 : bs->slackDiag[i];
  }
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    at(np + bs->jacRow[k], bs->jacCol[k]) += bs->jacValues[k];
    at(bs->jacCol[k], np + bs->jacRow[k]) += bs->jacValues[k];
  }
  return m;
}

double relativeResidual(const Vec &m, const Vec &x, const Vec &b) {
  const size_t n = b.size();
  double r2 = 0.0, b2 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double r = b[i];
    for (size_t j = 0; j < n; ++j) r -= m[i * n + j] * x[j];
    r2 += r * r;
    b2 += b[i] * b[i];
  }
  return std::sqrt(r2) / std::max(1.0, std::sqrt(b2));
}

Vec rightHandSide(const ZV_context *z) {
  const BarrierState *bs = z->barrierState;
  Vec b(static_cast<size_t>(bs->numPrimal + bs->numDual));
  for (size_t i = 0; i < b.size(); ++i) b[i] = std::sin(1.0 + static_cast<double>(i)) + 0.3;
  return b;
}

// One solve of b through the case's entry point; returns the solution of
// the unreduced system ([primal; -dual] of the KKT solve, [primal; dual] of
// the AUG solve).
Vec solveCase(ZV_context *z, Content content, const Vec &b, int32_t maxRefine = 0) {
  const BarrierState *bs = z->barrierState;
  const int np = bs->numPrimal, nd = bs->numDual;
  const size_t size = b.size();
  Vec primal(np), dual(nd), v1(size), v2(size), v3(size), v4(size);
  if (content == Content::kKkt) {
    Vec rhs = b;
    barrierKKTsolve(z, primal.data(), dual.data(), rhs.data(), v1.data(), v2.data(), v3.data(), maxRefine, 0);
    for (double &d : dual) d = -d;
  } else {
    solveaug(z, primal.data(), dual.data(), b.data(), b.data() + np, v1.data(), v2.data(), v3.data(), v4.data(),
             maxRefine);
  }
  Vec x(primal);
  x.insert(x.end(), dual.begin(), dual.end());
  return x;
}

std::string describe(const SolveCase &s) {
  const char *backEnd = s.backEnd == kHost                      ? "host"
                        : s.backEnd == ZV_LINSOLVER_MA27        ? "MA27"
                        : s.backEnd == ZV_LINSOLVER_MKLPARDISO ? "PARDISO"
                        : s.backEnd == ZV_LINSOLVER_MA97        ? "MA97"
                        : s.backEnd == ZV_LINSOLVER_MA86        ? "MA86"
                                                                : "MA57";
  return std::string(backEnd) + " form " + std::to_string(s.form) + (s.storage == kShared ? " shared" : " normal") +
         (s.content == Content::kAug ? " AUG" : " KKT");
}

TEST(Solve, UnreducedSystemIsSolvedOnEveryFormContentAndStorage) {
  for (int backEnd : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57, ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_MA97,
                      ZV_LINSOLVER_MA86, kHost}) {
    for (int form : {1, 2, 3}) {
      for (int storage : {kNormal, kShared}) {
        // Form 3 keeps the two systems apart and is not offered to a host solver, MA97 or MA86.
        if (form == 3 && (storage == kShared || backEnd == kHost || backEnd == ZV_LINSOLVER_MA97 ||
                              backEnd == ZV_LINSOLVER_MA86)) {
          continue;
        }
        for (Content content : {Content::kKkt, Content::kAug}) {
          const SolveCase s{backEnd, form, storage, content};
          SCOPED_TRACE(describe(s));
          DenseHost host;
          runCase(s, &host, {}, [&](ZV_context *z) {
            ASSERT_EQ(z->linsysData[LINSYS_KKT].form, form);
            const Vec b = rightHandSide(z);
            const Vec x = solveCase(z, content, b, content == Content::kAug ? 5 : 0);
            EXPECT_LE(relativeResidual(unreducedMatrix(z, content == Content::kAug), x, b), 1e-10);
          });
        }
      }
    }
  }
}

// Multiplies the stored matrix by f after the factorisation.
void scaleStored(ZV_context *z, LinsysId id, double f) {
  LinsysData &sys = z->linsysData[id];
  for (int64_t p = 0; p < sys.nnz; ++p) sys.values[p] *= f;
}

// Refinement counts on the host back end: the number of solves for a
// stored matrix f times the factored one, and whether the solution equals
// the first (unrefined) one.
TEST(Solve, RefinementStopsAtItsToleranceOrWhenTheResidualGrows) {
  struct Case {
    const char *what;
    Content content;
    int storage;
    double f;
    int maxitref;
    int32_t maxRefine;
    int solves;
    bool first;  // the result is the first solve's
  };
  for (const Case &c : {
           // |1 - f| = 0.02: residuals 2e-2, 4e-4, 8e-6, 1.6e-7 (below 1e-6).
           Case{"KKT converges", Content::kKkt, kNormal, 1.02, 10, 0, 4, false},
           Case{"KKT limit", Content::kKkt, kNormal, 1.02, 2, 0, 3, false},
           Case{"AUG converges", Content::kAug, kNormal, 1.02, 0, 10, 4, false},
           // |1 - f| = 1.5: the residual grows.
           Case{"KKT stops when it grows", Content::kKkt, kNormal, -0.5, 10, 0, 2, true},
           Case{"AUG goes on to its limit", Content::kAug, kNormal, -0.5, 0, 3, 4, true},
           // Under shared storage the AUG solve runs through the KKT solve and its rule.
           Case{"shared AUG stops when it grows", Content::kAug, kShared, -0.5, 0, 3, 2, true},
           Case{"maxitref 0", Content::kKkt, kNormal, 0.5, 0, 0, 1, true},
       }) {
    SCOPED_TRACE(c.what);
    DenseHost host;
    runCase(SolveCase{kHost, 1, c.storage, c.content}, &host, {{ZV_PARAM_LINSOLVER_MAXITREF, c.maxitref}},
            [&](ZV_context *z) {
              const Vec b = rightHandSide(z);
              const Vec exact = solveCase(z, c.content, b);
              const bool aug = c.content == Content::kAug && c.storage == kNormal;
              scaleStored(z, aug ? LINSYS_AUG : LINSYS_KKT, c.f);
              const int32_t passes = z->barrierState->regularize_kkt;
              host.solves = 0;
              const Vec x = solveCase(z, c.content, b, c.maxRefine);
              EXPECT_EQ(host.solves, c.solves);
              // Each KKT pass above the tolerance counts as a regularisation.
              if (c.content == Content::kKkt) {
                EXPECT_EQ(z->barrierState->regularize_kkt - passes, std::min(c.solves, c.maxitref == 0 ? 0 : 3));
              }
              // The condensed solution (variables and rows) scales by 1/f; the
              // slack steps are expanded from it.
              const size_t nv = z->barrierState->numVars, np = z->barrierState->numPrimal;
              for (size_t i = 0; i < x.size(); ++i) {
                if (c.first) {
                  EXPECT_DOUBLE_EQ(x[i], exact[i]) << i;
                } else if (i < nv || i >= np) {
                  EXPECT_NEAR(x[i], exact[i] / c.f, 1e-5 * (1.0 + std::fabs(exact[i]))) << i;
                }
              }
            });
  }
}

// MA27 never refines a solve of KKT content; MA57 does up to
// linsolver_maxitref times (residuals 2e-2, 4e-4, 8e-6, then below 1e-6).
TEST(Solve, Ma27NeverRefinesKktContent) {
  struct Case {
    int backEnd;
    int maxitref;
    int passes;  // refinement passes above the tolerance
  };
  for (const Case &c : {Case{ZV_LINSOLVER_MA27, 5, 0}, Case{ZV_LINSOLVER_MA57, 5, 3}, Case{ZV_LINSOLVER_MA57, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.backEnd) + " maxitref " + std::to_string(c.maxitref));
    runCase(SolveCase{c.backEnd, 1, kNormal, Content::kKkt}, nullptr, {{ZV_PARAM_LINSOLVER_MAXITREF, c.maxitref}},
            [&](ZV_context *z) {
              const Vec b = rightHandSide(z);
              const Vec exact = solveCase(z, Content::kKkt, b);
              scaleStored(z, LINSYS_KKT, 1.02);
              const int32_t passes = z->barrierState->regularize_kkt;
              const Vec x = solveCase(z, Content::kKkt, b);
              EXPECT_EQ(z->barrierState->regularize_kkt - passes, c.passes);
              const size_t nv = z->barrierState->numVars, np = z->barrierState->numPrimal;
              for (size_t i = 0; i < x.size(); ++i) {
                if (i >= nv && i < np) continue;  // slack steps: expanded from the rest
                const double want = c.passes == 0 ? exact[i] : exact[i] / 1.02;
                EXPECT_NEAR(x[i], want, 1e-5 * (1.0 + std::fabs(want))) << i;
              }
            });
  }
}

// PARDISO with linsolver_maxitref 0 refines up to twice when its factor is
// doubtful (a convex model with the wrong inertia) or the iterate holds a
// multiplier or a slack above 1e10; else it makes one solve.
TEST(Solve, PardisoRefinesDoubtfulFactorsAndHugeIterates) {
  struct Case {
    const char *what;
    std::function<void(BarrierState *)> mark;
    bool refined;
  };
  const std::vector<Case> cases = {
      {"plain", [](BarrierState *) {}, false},
      {"wrong inertia of a convex model", [](BarrierState *bs) { bs->convexInertiaWrong = 1; }, true},
      {"huge multiplier", [](BarrierState *bs) { bs->lambda[0] = -2e10; }, true},
      {"huge slack", [](BarrierState *bs) { bs->x[bs->numVars] = 2e10; }, true},
      {"large but not huge", [](BarrierState *bs) { bs->lambda[0] = 5e9; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    runCase(SolveCase{ZV_LINSOLVER_MKLPARDISO, 1, kNormal, Content::kKkt}, nullptr,
            {{ZV_PARAM_LINSOLVER_MAXITREF, 0}}, [&](ZV_context *z) {
              BarrierState *bs = z->barrierState;
              ASSERT_GE(bs->numSlacks, 1);
              const Vec b = rightHandSide(z);
              scaleStored(z, LINSYS_KKT, 1.02);
              c.mark(bs);
              const int32_t passes = bs->regularize_kkt;
              solveCase(z, Content::kKkt, b);
              // Each refinement pass above the tolerance counts as a regularisation.
              EXPECT_EQ(bs->regularize_kkt > passes, c.refined);
            });
  }
}

// The refinement limit of a PARDISO pass. Inexact factors of KKT content are
// not refined unless the factor is doubtful or the iterate is huge; then two
// refinements are allowed. AUG content in the KKT storage is never refined
// with inexact factors. (The stand-in's inexact solve factorises the stored
// matrix exactly, so only the limit shows the rule.)
TEST(Solve, PardisoRefinementLimitFollowsInexactFactorsAndDoubtfulOnes) {
  struct Case {
    const char *what;
    bool inexact;
    bool augContent;
    int32_t previous;  // the limit so far
    std::function<void(ZV_context *)> mark;
    int32_t limit;
  };
  const auto plain = [](ZV_context *) {};
  const auto perturbed = [](ZV_context *z) { z->linsysData[LINSYS_KKT].pardisoIparm[13] = 4; };
  const auto regularised = [](ZV_context *z) { z->barrierState->regularize_kkt = 1; };
  const std::vector<Case> cases = {
      {"inexact", true, false, 3, plain, 0},
      {"inexact, perturbed pivots", true, false, 0, perturbed, 2},
      {"inexact, wrong inertia of a convex model", true, false, 0,
       [](ZV_context *z) { z->barrierState->convexInertiaWrong = 1; }, 2},
      {"inexact, projection trouble", true, false, 0,
       [](ZV_context *z) { z->barrierState->cgProjectionTrouble = 1; }, 2},
      {"inexact, KKT regularised", true, false, 0, regularised, 2},
      {"inexact, AUG regularised", true, false, 0, [](ZV_context *z) { z->barrierState->regularize_aug = 2; }, 2},
      {"inexact, huge multiplier", true, false, 0, [](ZV_context *z) { z->barrierState->lambda[0] = -2e10; }, 2},
      {"inexact, huge slack", true, false, 0,
       [](ZV_context *z) { z->barrierState->x[z->barrierState->numVars] = 2e10; }, 2},
      {"inexact, AUG content", true, true, 3, regularised, 0},
      {"exact keeps linsolver_maxitref", false, false, 0, regularised, 5},
      {"exact AUG content keeps the caller's limit", false, true, 3, regularised, 3},
  };
  runCase(SolveCase{ZV_LINSOLVER_MKLPARDISO, 1, kNormal, Content::kKkt}, nullptr, {{ZV_PARAM_LINSOLVER_MAXITREF, 5}},
          [&](ZV_context *z) {
            BarrierState *bs = z->barrierState;
            ASSERT_GE(bs->numSlacks, 1);
            const Vec lambda(bs->lambda, bs->lambda + bs->numDual), x(bs->x, bs->x + bs->numPrimal);
            for (const Case &c : cases) {
              SCOPED_TRACE(c.what);
              std::copy(lambda.begin(), lambda.end(), bs->lambda);
              std::copy(x.begin(), x.end(), bs->x);
              z->linsysData[LINSYS_KKT].pardisoIparm[13] = 0;
              bs->convexInertiaWrong = bs->cgProjectionTrouble = bs->regularize_kkt = bs->regularize_aug = 0;
              bs->pardisoInexact = c.inexact ? 1 : 0;
              bs->kktHoldsAug = c.augContent ? 1 : 0;
              c.mark(z);
              EXPECT_EQ(kktRefinementLimit(z, &z->linsysData[LINSYS_KKT], c.previous), c.limit);
            }
          });
}

// A best residual above 1e-4 after refinement: forms 2 and 3 ask for form 1;
// in form 1 with MA57, δ > 0 and dynamic scaling, the next KKT
// factorisation is analysed again with scaling and threshold pivoting.
TEST(Solve, PoorRefinementAdaptsTheNextFactorisation) {
  struct Case {
    int backEnd;
    int form;
    Content content;
    int scaling;
    bool switchForm;
    bool scaleOn;
  };
  for (const Case &c : {Case{kHost, 2, Content::kKkt, ZV_LINSOLVER_SCALING_NONE, true, false},
                        Case{ZV_LINSOLVER_MA57, 3, Content::kKkt, ZV_LINSOLVER_SCALING_NONE, true, false},
                        Case{kHost, 2, Content::kAug, ZV_LINSOLVER_SCALING_NONE, true, false},
                        Case{ZV_LINSOLVER_MA57, 3, Content::kAug, ZV_LINSOLVER_SCALING_NONE, false, false},
                        Case{ZV_LINSOLVER_MA57, 1, Content::kKkt, ZV_LINSOLVER_SCALING_DYNAMIC, false, true},
                        Case{ZV_LINSOLVER_MA57, 1, Content::kKkt, ZV_LINSOLVER_SCALING_NONE, false, false}}) {
    SCOPED_TRACE(std::to_string(c.backEnd) + " form " + std::to_string(c.form) + " scaling " +
                 std::to_string(c.scaling) + (c.content == Content::kAug ? " AUG" : " KKT"));
    DenseHost host;
    runCase(SolveCase{c.backEnd, c.form, kNormal, c.content}, &host,
            {{ZV_PARAM_LINSOLVER_MAXITREF, 1}, {ZV_PARAM_LINSOLVER_SCALING, c.scaling}}, [&](ZV_context *z) {
              BarrierState *bs = z->barrierState;
              const LinsysId id = c.content == Content::kAug ? LINSYS_AUG : LINSYS_KKT;
              LinsysData &sys = z->linsysData[id];
              scaleStored(z, id, 0.5);  // residuals 0.5, then 0.25
              bs->regDeltaEq = 1e-8;
              bs->kktScaled = 1;
              bs->kktNeedAnalysis = 0;
              ASSERT_NE(sys.icntl[14], 1);
              solveCase(z, c.content, rightHandSide(z), 1);
              EXPECT_EQ(sys.formSwitchRequest, c.switchForm ? 1 : 0);
              EXPECT_EQ(sys.icntl[14], c.scaleOn ? 1 : 0);
              EXPECT_EQ(bs->kktNeedAnalysis, c.scaleOn ? 1 : 0);
              EXPECT_EQ(bs->kktScaled, c.scaleOn ? 0 : 1);
              if (c.scaleOn) {
                EXPECT_EQ(sys.icntl[6], 1);
              }
            });
  }
}

// Dynamic scaling on the platform back ends: PARDISO analyses again with
// scaling, MA97 and MA86 scale at their next factorisation.
TEST(Solve, PoorRefinementSwitchesPlatformScalingOn) {
  for (int backEnd : {ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA86}) {
    SCOPED_TRACE(backEnd);
    DenseHost host;
    runCase(SolveCase{backEnd, 1, kNormal, Content::kKkt}, &host,
            {{ZV_PARAM_LINSOLVER_MAXITREF, 1}, {ZV_PARAM_LINSOLVER_SCALING, ZV_LINSOLVER_SCALING_DYNAMIC}},
            [&](ZV_context *z) {
              BarrierState *bs = z->barrierState;
              const LinsysData &kkt = z->linsysData[LINSYS_KKT];
              scaleStored(z, LINSYS_KKT, 0.5);
              bs->regDeltaEq = 1e-8;
              bs->kktScaled = 1;
              bs->kktNeedAnalysis = 0;
              solveCase(z, Content::kKkt, rightHandSide(z), 1);
              const int scaling = backEnd == ZV_LINSOLVER_MKLPARDISO ? static_cast<int>(kkt.pardisoIparm[10])
                                  : backEnd == ZV_LINSOLVER_MA97     ? kkt.ma97Control.scaling
                                                                     : kkt.ma86Control.scaling;
              EXPECT_EQ(scaling, 1);
              EXPECT_EQ(bs->kktNeedAnalysis, backEnd == ZV_LINSOLVER_MKLPARDISO ? 1 : 0);
              EXPECT_EQ(bs->kktScaled, 0);
            });
  }
}

// A solve that MA97 or MA86 refuses (here: no factors held) is reported
// with debug 1 and stays silent otherwise.
TEST(Solve, FailedPlatformSolveIsReportedWithDebug) {
  for (int backEnd : {ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA86}) {
    for (int debug : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "back end " << backEnd << ", debug " << debug);
      DenseHost host;
      runCase(SolveCase{backEnd, 1, kNormal, Content::kKkt}, &host, {{ZV_PARAM_DEBUG, debug}, {ZV_PARAM_OUTLEV, 1}}, [&](ZV_context *z) {
        LinsysData &kkt = z->linsysData[LINSYS_KKT];
        void **held = backEnd == ZV_LINSOLVER_MA97 ? &kkt.ma97Fkeep : &kkt.hslKeep;
        void *saved = *held;
        *held = nullptr;
        zvtest::OutputCapture out(z);
        solveCase(z, Content::kKkt, rightHandSide(z));
        *held = saved;
        const bool reported = out.text().find("Failure during solve with info.flag = -") != std::string::npos;
        EXPECT_EQ(reported, debug == 1) << out.text();
      });
    }
  }
}

TEST(Solve, NonFiniteBackEndEntriesEnterAsZero) {
  DenseHost host;
  runCase(SolveCase{kHost, 1, kNormal, Content::kKkt}, &host, {}, [&](ZV_context *z) {
    host.nanEntry = true;
    const Vec x = solveCase(z, Content::kKkt, rightHandSide(z));
    EXPECT_EQ(x[0], 0.0);
    for (double v : x) EXPECT_TRUE(std::isfinite(v));
  });
}

// min sum d_j x_j^2: the diagonal KKT is solved by division, and a zero
// diagonal keeps its right-hand side entry.
TEST(Solve, DiagonalKktIsSolvedByDivision) {
  const Vec d{2.0, -4.0, 0.0, 1e-21, 0.5};
  const int n = static_cast<int>(d.size());
  auto build = [&](ZV_context *zc) {
    ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
    std::vector<int> idx(n);
    for (int j = 0; j < n; ++j) idx[j] = j;
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, n, idx.data(), idx.data(), Vec(n, 1.0).data()), 0);
  };
  ContextFixture zc;
  build(zc.get());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(),
                                       {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}},
                                       [&](ZV_context *z) {
                                         zvtest::layOutBarrier(z);
                                         LinsysData &kkt = z->linsysData[LINSYS_KKT];
                                         ASSERT_EQ(z->barrierState->kktIsDiagonal, 1);
                                         for (int j = 0; j < n; ++j) kkt.values[j] = d[j];
                                         const Vec b{1.0, 2.0, 3.0, 4.0, 5.0};
                                         const Vec x = solveCase(z, Content::kKkt, b);
                                         const Vec want{0.5, -0.5, 3.0, 4.0, 10.0};
                                         for (int j = 0; j < n; ++j) EXPECT_EQ(x[j], want[j]) << j;
                                       }),
            0);
}

// Mode 1 reads only the variables of the right-hand side: four threads on
// one factorisation give the sequential results bit for bit and leave
// elimRhs alone.
TEST(Solve, ModeOneSolvesFromFourThreadsMatchSequentialOnes) {
  for (int backEnd : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57}) {
    SCOPED_TRACE(backEnd);
    runCase(SolveCase{backEnd, 2, kNormal, Content::kKkt}, nullptr, {{ZV_PARAM_LINSOLVER_MAXITREF, 2}},
            [&](ZV_context *z) {
              const BarrierState *bs = z->barrierState;
              const LinsysData &kkt = z->linsysData[LINSYS_KKT];
              const int np = bs->numPrimal, nd = bs->numDual, size = np + nd;
              constexpr int kSolves = 16;
              for (int32_t k = 0; k < bs->numBoundRows; ++k) kkt.elimRhs[k] = 100.0 + k;
              int64_t reals = 0, ints = 0;
              backEndSolveLengths(z, LINSYS_KKT, &reals, &ints);
              auto run = [&](int i, std::vector<Vec> &out, std::vector<Vec> &scratch, std::vector<int64_t> &iwork) {
                BackEndSolveWork w{scratch[i].data(), reals, iwork.data() + i * ints, ints};
                Vec rhs(size), v1(size), v2(size), v3(size), primal(np), dual(nd);
                for (int j = 0; j < size; ++j) rhs[j] = std::cos(1.0 + i + 0.37 * j);
                barrierKKTsolve(z, primal.data(), dual.data(), rhs.data(), v1.data(), v2.data(), v3.data(), 0, 1, &w);
                out[i] = primal;
                out[i].insert(out[i].end(), dual.begin(), dual.end());
              };
              std::vector<Vec> sequential(kSolves), parallel(kSolves), scratch(kSolves, Vec(reals));
              std::vector<int64_t> iwork(static_cast<size_t>(kSolves * ints));
              for (int i = 0; i < kSolves; ++i) run(i, sequential, scratch, iwork);
#pragma omp parallel for num_threads(4) schedule(static, 1)
              for (int i = 0; i < kSolves; ++i) run(i, parallel, scratch, iwork);
              for (int i = 0; i < kSolves; ++i) EXPECT_EQ(parallel[i], sequential[i]) << i;
              for (int32_t k = 0; k < bs->numBoundRows; ++k) EXPECT_EQ(kkt.elimRhs[k], 100.0 + k);
              // The solve of [r_x; 0]: the slack and row parts of rhs are not read.
              Vec rhs(size, 0.0), v1(size), v2(size), v3(size), primal(np), dual(nd);
              for (int j = 0; j < bs->numVars; ++j) rhs[j] = std::cos(1.0 + 0.37 * j);
              Vec full(rhs);
              for (int j = bs->numVars; j < size; ++j) rhs[j] = 7.0;
              barrierKKTsolve(z, primal.data(), dual.data(), rhs.data(), v1.data(), v2.data(), v3.data(), 0, 1);
              Vec x(primal);
              for (double dv : dual) x.push_back(-dv);
              EXPECT_LE(relativeResidual(unreducedMatrix(z, false), x, full), 1e-10);
            });
  }
}


// Four pairs into a store of three: y = A s for an SPD A.
void storeFourPairs(ZV_context *z) {
  LbfgsMemory &mem = quasiNewtonMemory(z);
  const int n = z->pre_n;
  for (int k = 0; k < 4; ++k) {
    Vec sv(n), yv(n);
    for (int i = 0; i < n; ++i) sv[i] = std::cos(0.7 * k + 1.3 * i);
    for (int i = 0; i < n; ++i) yv[i] = (2.0 + i + k) * sv[i] + 0.3 * sv[(i + 1) % n];
    double sTy = 0.0, yTy = 0.0, sTs = 0.0;
    for (int i = 0; i < n; ++i) sTy += sv[i] * yv[i], yTy += yv[i] * yv[i], sTs += sv[i] * sv[i];
    ASSERT_EQ(lbfgsMiddleFactor(z, mem, n, LbfgsPair{sv.data(), yv.data(), sTy, yTy, sTs}, k + 1), 0);
  }
}

// The unreduced KKT matrix with the L-BFGS Hessian B, assembled column by
// column from its products, in the variable block.
Vec matrixWithLbfgsBlock(ZV_context *z) {
  const BarrierState *bs = z->barrierState;
  const LbfgsMemory &mem = quasiNewtonMemory(z);
  const int n = z->pre_n, nv = bs->numVars;
  Vec m = unreducedMatrix(z, false);
  const size_t size = static_cast<size_t>(bs->numPrimal + bs->numDual);
  Vec e(n), col(n);
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nv; ++i) m[i * size + j] = 0.0;
  }
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1.0;
    lbfgsHessVecProduct(z, mem, n, e.data(), col.data());
    for (int i = 0; i < n; ++i) m[i * size + j] = col[i];
  }
  return m;
}

// Under hessopt lbfgs the KKT matrix is factored with theta I in the
// variable block; the corrected solve equals a dense solve with the L-BFGS
// Hessian B there, serial and with the preparation on four threads.
TEST(Solve, LbfgsCorrectedSolveUsesTheLimitedMemoryHessian) {
  for (int backEnd : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57}) {
    for (int form : {1, 2}) {
      for (int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(backEnd) + " form " + std::to_string(form) + " threads " + std::to_string(threads));
        const zvtest::IntSettings lbfgs{{ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS}, {ZV_PARAM_LMSIZE, 3}};
        runCase(SolveCase{backEnd, form, kNormal, Content::kKkt}, nullptr, lbfgs, [&](ZV_context *z) {
          BarrierState *bs = z->barrierState;
          LbfgsMemory &mem = quasiNewtonMemory(z);
          const int n = z->pre_n;
          ASSERT_EQ(z->resolvedHessopt, ZV_HESSOPT_LBFGS);
          ASSERT_EQ(mem.lmsize, 3);
          ASSERT_EQ(mem.kkt.lmKktNK, bs->numPrimal + bs->numDual);
          ASSERT_EQ(mem.kkt.lmKktNC, 6);
          storeFourPairs(z);
          ASSERT_EQ(mem.lbfgsPairCount, 3);
          z->threadsInUse = threads;
          barrierKKTform(z, 1);
          for (int j = 0; j < n && form == 1; ++j) {  // form 2 folds the bound rows into it
            EXPECT_DOUBLE_EQ(z->linsysData[LINSYS_KKT].values[bs->kktDiagPos[j]], mem.lbfgsTheta);
          }
          ASSERT_EQ(barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1), LINSYS_FACTOR_USABLE);
          z->threadsInUse = 1;
          const Vec m = matrixWithLbfgsBlock(z);
          const Vec b = rightHandSide(z);
          EXPECT_LE(relativeResidual(m, solveCase(z, Content::kKkt, b), b), 1e-10);
        }, zvtest::buildIndefiniteQp);
      }
    }
  }
}

// Without constraints or bounds there is no KKT matrix: the solve divides
// by theta and corrects.
TEST(Solve, LbfgsUnconstrainedSolveUsesTheLimitedMemoryHessian) {
  const auto build = [](ZV_context *zc) {
    ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
    const int v1[] = {0, 0, 2}, v2[] = {0, 1, 2};
    const double q[] = {1.0, 1.0, 1.0};
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, v1, v2, q), 0);
  };
  const zvtest::IntSettings lbfgs{{ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS}, {ZV_PARAM_LMSIZE, 3}};
  runCase(SolveCase{ZV_LINSOLVER_MA57, 1, kNormal, Content::kKkt}, nullptr, lbfgs, [&](ZV_context *z) {
    ASSERT_NE(z->pre_isUnconstrained, 0);
    storeFourPairs(z);
    ASSERT_NE(quasiNewtonMemory(z).lbfgsTheta, 1.0);
    barrierKKTform(z, 1);
    ASSERT_EQ(barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1), LINSYS_FACTOR_USABLE);
    const Vec b = rightHandSide(z);
    EXPECT_LE(relativeResidual(matrixWithLbfgsBlock(z), solveCase(z, Content::kKkt, b), b), 1e-12);
  }, build);
}

}  // namespace
